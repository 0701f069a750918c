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

// A caption and a border always; no maximise box and no sizing frame, ever. Call after the
// window is shown (Qt rewrites the hints when it creates the native window); does nothing
// on a platform other than X11.
void requestDecorations(QWidget& window, WindowDecorations decorations);

}  // namespace tankrusch
