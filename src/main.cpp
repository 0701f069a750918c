// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop program: builds the Qt services and runs the main loop on them.
#include <QApplication>

#include "app/main_loop.h"
#include "app/menu.h"
#include "backends/curl/portal_submitter.h"
#include "backends/qt/qt_browser.h"
#include "backends/qt/qt_dialog_host.h"
#include "backends/qt/qt_fatal.h"
#include "backends/qt/qt_game_window.h"
#include "backends/qt/qt_sound_player.h"
#include "build_config.h"
#include "platform/steady_clock.h"
#include "resources/embedded_resources.h"

int main(int argc, char** argv) {
    using namespace tankrusch;

    // Frames reach the window as small changed rectangles, 25 times a second. Through shared
    // memory, Qt's X11 backend waits for the server to finish reading the last rectangles
    // before it paints again: a round trip per frame that costs more than sending those few
    // pixels over the socket. A user's own setting wins.
    if (!qEnvironmentVariableIsSet("QT_XCB_NO_MITSHM")) qputenv("QT_XCB_NO_MITSHM", "1");
    QApplication application(argc, argv);
    // The main loop ends the program through its quit message, never Qt.
    application.setQuitOnLastWindowClosed(false);
    // The id of the installed desktop entry, so that desktops match the window to it.
    QGuiApplication::setDesktopFileName(QString::fromLatin1(build::appId));
    installQtFatalReporter();

    EmbeddedResources resources;
    SteadyClock clock;
    QtGameWindow window(resources, mainMenu());
    QtSoundPlayer sound(resources);
    window.setEventsWanted([&sound] { return sound.isPlaying(); });
    QtBrowser browser;
    QtDialogHost dialogs(&window);
    std::unique_ptr<Submitter> submitter = makePortalSubmitter();

    MainLoop loop({clock, resources, sound, window.view(), window, dialogs, browser, *submitter});
    loop.startUp();
    return loop.run();
}
