// SPDX-License-Identifier: GPL-3.0-or-later
// The browser program: builds the web services and runs the main loop on them, as the desktop
// program does with Qt's. The loop's sleeps hand the page its event loop (Asyncify).
#include "app/main_loop.h"
#include "app/menu.h"
#include "backends/web/web_browser.h"
#include "backends/web/web_clock.h"
#include "backends/web/web_dialog_host.h"
#include "backends/web/web_display.h"
#include "backends/web/web_game_window.h"
#include "backends/web/web_sound_player.h"
#include "backends/web/web_submitter.h"
#include "resources/embedded_resources.h"

int main() {
    using namespace tankrusch;

    EmbeddedResources resources;
    WebClock clock;
    WebGameWindow window(mainMenu());
    WebDisplay display;
    WebSoundPlayer sound(resources);
    WebBrowser browser;
    WebDialogHost dialogs(window);
    WebSubmitter submitter;

    MainLoop loop({clock, resources, sound, display, window, dialogs, browser, submitter});
    loop.startUp();
    return loop.run();
}
