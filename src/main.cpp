// SPDX-License-Identifier: GPL-3.0-or-later
// The desktop program: builds the Qt services and runs the main loop on them.
#include <QApplication>
#include <cstdio>
#include <cstring>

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

namespace {

constexpr char usage[] = R"(Usage: tankrusch [--help | --version]

Telvo Tankrusch!: steer the milk tank truck with the left and right arrow keys, launch the
ball with the space bar, start a new game with F1. The menus hold the rest.

  --help      show this text and exit
  --version   show the program's version and exit

The play area is 400 x 300 pixels; QT_SCALE_FACTOR=2 (or 3, ...) shows every pixel as a
larger block. The game writes no files.
)";

// Answered before any window system is asked for, so that both work without a display.
// Everything else on the command line is left to Qt, as it always was.
bool answeredCommandLine(int argc, char** argv, int& status) {
    if (argc != 2) return false;
    if (std::strcmp(argv[1], "--help") == 0) {
        std::fputs(usage, stdout);
    } else if (std::strcmp(argv[1], "--version") == 0) {
        std::printf("tankrusch %s\n", tankrusch::build::version);
    } else {
        return false;
    }
    status = std::fflush(stdout) == 0 ? 0 : 1;
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace tankrusch;
    if (int status = 0; answeredCommandLine(argc, argv, status)) return status;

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
