// SPDX-License-Identifier: GPL-3.0-or-later
// SOCI, for every file of the portal that talks to the database.
//
// Debian's SOCI is configured with its Boost extras (Boost.Fusion and Boost.Optional
// exchange, templates only), but its -dev package does not bring Boost along. The portal uses
// none of them, so they are switched off before SOCI's own headers are read.
#pragma once

#include <soci/soci-config.h>
#undef SOCI_HAVE_BOOST
#undef SOCI_HAVE_BOOST_DATE_TIME
#include <soci/soci.h>
