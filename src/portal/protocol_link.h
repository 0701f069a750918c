// SPDX-License-Identifier: GPL-3.0-or-later
// The game's own protocol code that the portal shares, so that the two cannot disagree on
// the wire: the field key and its scrambling, the submission form's reader, the consistency
// values and the program-file facts. One header, so that the place the library lives in is named
// once.
#pragma once

#include "platform/system_facts.h"
#include "protocol/client_facts.h"
#include "protocol/score_bound.h"
#include "protocol/scramble.h"
#include "protocol/submission.h"
#include "protocol/submission_form.h"
