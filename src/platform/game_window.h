// SPDX-License-Identifier: GPL-3.0-or-later
// The game window as the main loop sees it: a message queue in the manner of a desktop window
// system, the F1 poll, and the paint bracket around each tick.
//
// Called by the main loop only, on the main thread. The toolkit's own events (key presses,
// menu choices, the close box, focus) are turned into WindowMessages and queued in arrival
// order; the main loop takes at most one per pass and hands it to the window procedure.
// The Qt window implements this for the program; tests use ScriptedWindow.
#pragma once

namespace tankrusch {

struct WindowMessage {
    enum class Kind {
        keyDown,  // value: virtual key code; auto-repeat sends further keyDowns, never keyUps
        keyUp,    // value: virtual key code
        command,  // value: menu command id
        close,    // the window was closed (close box, Alt-F4): it is gone, teardown follows
        focusIn,  // the window is about to get the focus: realize the palette again
        quit,     // value: exit code; ends the main loop
    };
    Kind kind = Kind::quit;
    int value = 0;
    bool operator==(const WindowMessage&) const = default;
};

class GameWindow {
  public:
    virtual ~GameWindow() = default;

    // Shows the window (start-up, after the game controller exists).
    virtual void open() = 0;

    // Lets the toolkit deliver what it has pending, without blocking, and tells whether a
    // message is waiting. Leaves the message in the queue.
    virtual bool peekMessage() = 0;

    // Removes and returns the oldest message. Only called after peekMessage() said yes.
    virtual WindowMessage takeMessage() = 0;

    // Queues the quit message; the main loop ends when it takes it. teardown() calls this.
    virtual void postQuit(int exitCode) = 0;

    // True when F1 is down now or has been pressed since the previous call.
    virtual bool pollF1() = 0;

    // Bracket of the paint pass: the tick and present() run between them. endPaint() makes
    // the frame presented meanwhile visible.
    virtual void beginPaint() = 0;
    virtual void endPaint() = 0;
};

}  // namespace tankrusch
