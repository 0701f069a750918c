// SPDX-License-Identifier: GPL-3.0-or-later
// The fatal path of the desktop program: an error box, then the end of the process.
#pragma once

namespace tankrusch {

// Installs a fatal reporter that shows the text in a modal message box.
void installQtFatalReporter();

}  // namespace tankrusch
