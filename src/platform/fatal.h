// SPDX-License-Identifier: GPL-3.0-or-later
// The fatal path for programming errors (a forbidden call), in the manner of an error box.
//
// Called from deep inside the game objects, which is why it is a process-wide hook rather than
// an interface passed along: the desktop program installs a reporter that shows a message box,
// tools and tests keep the default, which writes the text to stderr.
// Promised: fatalError() reports, then ends the process with exit status 1. It never returns.
#pragma once

#include <string>

namespace tankrusch {

using FatalReporter = void (*)(const std::string& text, const std::string& title);

// Installs the reporter; nullptr restores the default.
void setFatalReporter(FatalReporter reporter);

[[noreturn]] void fatalError(const std::string& text, const std::string& title);

}  // namespace tankrusch
