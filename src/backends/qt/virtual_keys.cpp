// SPDX-License-Identifier: GPL-3.0-or-later
#include "backends/qt/virtual_keys.h"

#include <Qt>

#include "platform/key_codes.h"

namespace tankrusch {

// Each range test relies on both Qt's codes and the vk codes running consecutively, so an offset
// carries over: Key_C lies 2 past Key_A and gives vk::letterA + 2, and Key_F5 gives vk::f1 + 4.
std::optional<int> virtualKeyFor(int qtKey) {
    if (qtKey >= Qt::Key_A && qtKey <= Qt::Key_Z) return vk::letterA + (qtKey - Qt::Key_A);
    if (qtKey >= Qt::Key_0 && qtKey <= Qt::Key_9) return vk::digit0 + (qtKey - Qt::Key_0);
    if (qtKey >= Qt::Key_F1 && qtKey <= Qt::Key_F12) return vk::f1 + (qtKey - Qt::Key_F1);
    switch (qtKey) {
        case Qt::Key_Space:
            return vk::space;
        case Qt::Key_Left:
            return vk::left;
        case Qt::Key_Up:
            return vk::up;
        case Qt::Key_Right:
            return vk::right;
        case Qt::Key_Down:
            return vk::down;
        case Qt::Key_Escape:
            return vk::escape;
        case Qt::Key_Return:
        // Qt reports the keypad's Enter under its own code; both give vk::enter, so the game
        // cannot tell them apart.
        case Qt::Key_Enter:
            return vk::enter;
        case Qt::Key_Tab:
            return vk::tab;
        case Qt::Key_Backspace:
            return vk::backspace;
        case Qt::Key_Shift:
            return vk::shift;
        case Qt::Key_Control:
            return vk::control;
        case Qt::Key_Pause:
            return vk::pause;
        case Qt::Key_PageUp:
            return vk::pageUp;
        case Qt::Key_PageDown:
            return vk::pageDown;
        case Qt::Key_End:
            return vk::end;
        case Qt::Key_Home:
            return vk::home;
        case Qt::Key_Insert:
            return vk::insert;
        case Qt::Key_Delete:
            return vk::del;
        // Keys such as Alt, punctuation and F13 upwards end here, and the game window then posts
        // no key message for them.
        default:
            return std::nullopt;
    }
}

}  // namespace tankrusch
