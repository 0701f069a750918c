// SPDX-License-Identifier: GPL-3.0-or-later
#include "web_game_window.h"

#include <emscripten.h>

#include <string>

#include "latin1.h"
#include "platform/key_codes.h"

// The page calls these with the window it was handed at open().
extern "C" {
EMSCRIPTEN_KEEPALIVE void tankruschWebKey(tankrusch::WebGameWindow* window, int down, int key) {
    if (down)
        window->keyDown(key);
    else
        window->keyUp(key);
}
EMSCRIPTEN_KEEPALIVE void tankruschWebCommand(tankrusch::WebGameWindow* window, int command) {
    window->menuCommand(command);
}
EMSCRIPTEN_KEEPALIVE void tankruschWebFocus(tankrusch::WebGameWindow* window, int gained) {
    if (gained)
        window->focusGained();
    else
        window->focusLost();
}
}

namespace tankrusch {

namespace {

// The menu bar from "title\titem\tcommand\t...\n" lines, and the page's listeners. DOM key
// codes are the virtual key codes themselves. Space, the arrows and
// F1 do nothing else on the page (no scrolling, no help page); other keys keep their browser
// meaning. Keys typed into a dialog are the dialog's.
// clang-format off
EM_JS(void, installWindow, (void* window, const char* menuText), {
    const menuBar = document.getElementById("tankrusch-menu");
    if (menuBar) {
        menuBar.textContent = "";
        // No escapes in here: this Emscripten passes them to its metadata unescaped.
        for (const line of UTF8ToString(menuText).split(String.fromCharCode(10))) {
            if (!line) continue;
            const fields = line.split(String.fromCharCode(9));
            const popup = document.createElement("div");
            popup.className = "tankrusch-popup";
            const title = document.createElement("button");
            title.type = "button";
            title.className = "tankrusch-popup-title";
            title.textContent = fields[0];
            const list = document.createElement("div");
            list.className = "tankrusch-popup-items";
            list.hidden = true;
            title.addEventListener(
                "click", () => {
                    const wasHidden = list.hidden;
                    for (const other of menuBar.querySelectorAll(".tankrusch-popup-items"))
                        other.hidden = true;
                    list.hidden = !wasHidden;
                });
            for (let i = 1; i + 1 < fields.length; i += 2) {
                const item = document.createElement("button");
                item.type = "button";
                item.className = "tankrusch-menu-item";
                item.textContent = fields[i];
                const command = Number(fields[i + 1]);
                item.dataset.command = String(command);
                item.addEventListener(
                    "click", () => {
                        list.hidden = true;
                        Module._tankruschWebCommand(window, command);
                    });
                list.appendChild(item);
            }
            popup.appendChild(title);
            popup.appendChild(list);
            menuBar.appendChild(popup);
        }
    }
    const gameKeys = [ 0x20, 0x25, 0x26, 0x27, 0x28, 0x70 ];
    // The keys the desktop window passes on: letters, digits, F1 to F12 and these.
    const otherKeys = [ 0x08, 0x09, 0x0D, 0x10, 0x11, 0x13, 0x1B, 0x21, 0x22, 0x23, 0x24, 0x2D, 0x2E ];
    const known = (key) => (key >= 0x41 && key <= 0x5A) || (key >= 0x30 && key <= 0x39) ||
                           (key >= 0x70 && key <= 0x7B) || gameKeys.includes(key) ||
                           otherKeys.includes(key);
    const inDialog = (event) => document.querySelector(".tankrusch-dialog") !== null;
    const forward = (down) => (event) => {
        if (inDialog(event) || event.altKey || event.ctrlKey || event.metaKey) return;
        const key = event.keyCode;
        if (!known(key)) return;
        if (gameKeys.includes(key)) event.preventDefault();
        Module._tankruschWebKey(window, down ? 1 : 0, key);
    };
    addEventListener("keydown", forward(true));
    addEventListener("keyup", forward(false));
    addEventListener("blur", () => Module._tankruschWebFocus(window, 0));
    addEventListener("focus", () => Module._tankruschWebFocus(window, 1));
    document.addEventListener(
        "visibilitychange", () => {
            if (document.visibilityState === "hidden") Module._tankruschWebFocus(window, 0);
        });
    // Without a keyboard: the page's buttons over the canvas hold their key while pressed.
    const touch = document.getElementById("tankrusch-touch");
    if (touch && matchMedia("(pointer: coarse)").matches) {
        touch.hidden = false;
        for (const button of touch.querySelectorAll("button[data-key]")) {
            const key = Number(button.dataset.key);
            const press = (down) => (event) => {
                event.preventDefault();
                Module._tankruschWebKey(window, down ? 1 : 0, key);
            };
            button.addEventListener("pointerdown", press(true));
            for (const end of ["pointerup", "pointercancel", "pointerleave"])
                button.addEventListener(end, press(false));
            button.addEventListener("contextmenu", (event) => event.preventDefault());
        }
    }
});
// clang-format on

}  // namespace

WebGameWindow::WebGameWindow(std::span<const MenuPopup> menu) : menu(menu) {}

void WebGameWindow::open() {
    std::string text;
    for (const MenuPopup& popup : menu) {
        text += latin1ToUtf8(popup.title);
        for (const MenuItem& item : popup.items)
            text += "\t" + latin1ToUtf8(item.text) + "\t" + std::to_string(item.command);
        text += "\n";
    }
    installWindow(this, text.c_str());
}

bool WebGameWindow::peekMessage() {
    return !messages.empty();
}

WindowMessage WebGameWindow::takeMessage() {
    WindowMessage message = messages.front();
    messages.pop_front();
    return message;
}

void WebGameWindow::postQuit(int exitCode) {
    messages.push_back({WindowMessage::Kind::quit, exitCode});
}

bool WebGameWindow::pollF1() {
    const bool result = f1Down || f1Pressed;
    f1Pressed = false;
    return result;
}

void WebGameWindow::keyDown(int virtualKey) {
    if (modal) return;
    if (virtualKey == vk::f1) {
        f1Down = true;
        f1Pressed = true;
    }
    messages.push_back({WindowMessage::Kind::keyDown, virtualKey});
    heldKeys.insert(virtualKey);
}

void WebGameWindow::keyUp(int virtualKey) {
    if (virtualKey == vk::f1) f1Down = false;
    if (!heldKeys.erase(virtualKey)) return;
    messages.push_back({WindowMessage::Kind::keyUp, virtualKey});
}

void WebGameWindow::menuCommand(int command) {
    if (modal) return;
    messages.push_back({WindowMessage::Kind::command, command});
}

void WebGameWindow::focusLost() {
    // Releases while the page has no focus never reach it: every key held counts as released
    // now, or the truck would drive on by itself.
    f1Down = false;
    for (int key : heldKeys) messages.push_back({WindowMessage::Kind::keyUp, key});
    heldKeys.clear();
}

void WebGameWindow::focusGained() {
    messages.push_back({WindowMessage::Kind::focusIn, 0});
}

}  // namespace tankrusch
