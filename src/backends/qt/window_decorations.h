// SPDX-License-Identifier: GPL-3.0-or-later
// The decorations a window asks the window manager for, set on X11 directly: Qt always
// lets a window be resized from its hints (and so, under some window managers, maximised
// and given a sizing frame), whatever its flags and fixed size say.
#pragma once

class QWidget;

namespace tankrusch {

struct WindowDecorations {
    bool systemMenu = false;
    bool minimizeBox = false;
    bool closeBox = false;
};

// A caption and a border always; no maximise box and no sizing frame, ever. Creates the
// native window if need be (Qt writes its own hints then) and replaces Qt's hints; best
// called just before the window is mapped, since a window manager may lay out its frame
// only once. Does nothing on a platform other than X11.
void requestDecorations(QWidget& window, WindowDecorations decorations);

}  // namespace tankrusch
