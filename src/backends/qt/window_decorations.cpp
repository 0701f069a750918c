// SPDX-License-Identifier: GPL-3.0-or-later
#include "backends/qt/window_decorations.h"

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>

#include <QGuiApplication>
#include <QWidget>
#include <cstdint>
#include <cstdlib>

namespace tankrusch {

namespace {

// The Motif window manager hints, which X11 window managers read for decorations.
enum : std::uint32_t {
    hintFunctions = 1u << 0,
    hintDecorations = 1u << 1,
    functionMove = 1u << 2,
    functionMinimize = 1u << 3,
    functionClose = 1u << 5,
    decorationBorder = 1u << 1,
    decorationTitle = 1u << 3,
    decorationMenu = 1u << 4,
    decorationMinimize = 1u << 5,
};

}  // namespace

void requestDecorations(QWidget& window, WindowDecorations decorations) {
    // Null without an application object or on another platform such as Wayland; returning here
    // also leaves the native window uncreated.
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return;
    xcb_connection_t* connection = x11->connection();
    const auto id = static_cast<xcb_window_t>(window.winId());  // creates the native window
    static constexpr char name[] = "_MOTIF_WM_HINTS";
    // The 0 lets the server create the atom if it does not exist yet, and the length leaves out
    // the terminating zero. The call waits for the server's answer, which must be freed below.
    xcb_intern_atom_reply_t* atom = xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, sizeof name - 1, name), nullptr);
    if (!atom) return;

    // Resizing and maximising have no bit here, so they are never asked for.
    std::uint32_t functions = functionMove;
    std::uint32_t look = decorationBorder | decorationTitle;
    if (decorations.systemMenu) look |= decorationMenu;
    if (decorations.minimizeBox) {
        functions |= functionMinimize;
        look |= decorationMinimize;
    }
    if (decorations.closeBox) functions |= functionClose;
    // With all three options set the words are 3, 44 (4 + 8 + 32), 58 (2 + 8 + 16 + 32), 0 and 0.
    const std::uint32_t hints[5] = {hintFunctions | hintDecorations, functions, look, 0, 0};
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atom->atom, atom->atom, 32, 5,
                        hints);
    // xcb only queues the request; flushing sends it before the caller goes on.
    xcb_flush(connection);
    std::free(atom);
}

}  // namespace tankrusch
