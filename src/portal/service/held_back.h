// SPDX-License-Identifier: GPL-3.0-or-later
// A request the services want answered only after a pause (a login slowed for guesses at its
// account), thrown before anything of the request was decided. The server waits on a timer,
// never on a thread, and hands the request in again; the service knows the pause was served.
#pragma once

#include <chrono>

namespace tankrusch::portal {

struct HeldBack {
    std::chrono::milliseconds pause;
};

}  // namespace tankrusch::portal
