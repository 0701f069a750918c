// SPDX-License-Identifier: GPL-3.0-or-later
// The real program in a real X window (run under xvfb-run): screenshots with ImageMagick,
// keys and clicks with xdotool. Each test starts the program afresh.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QClipboard>
#include <QGuiApplication>
#include <QWindow>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "engine/resource_ids.h"
#include "gfx/bitmap.h"
#include "gfx/image.h"
#include "resources/embedded_resources.h"

namespace tankrusch {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

const char* program() {
    const char* path = std::getenv("TANKRUSCH_PROGRAM");
    return path ? path : TANKRUSCH_BINARY_DIR "/bin/tankrusch";
}

std::string shell(const std::string& command) {
    std::string output;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char chunk[4096];
        std::size_t n;
        while ((n = std::fread(chunk, 1, sizeof chunk, pipe)) > 0) output.append(chunk, n);
        pclose(pipe);
    }
    return output;
}

void pause(std::chrono::milliseconds time) {
    std::this_thread::sleep_for(time);
}

struct Rgb24 {
    std::uint8_t r, g, b;
    bool operator==(const Rgb24&) const = default;
    auto operator<=>(const Rgb24&) const = default;
};

// The client area as the screen shows it, 400 by 300.
struct Shot {
    std::vector<Rgb24> pixels;
    Rgb24 at(int x, int y) const { return pixels[y * 400 + x]; }
};

// What the game draws its background from: the palette bitmap and background picture.
struct Expected {
    Expected() : background(resources, res::background) {
        auto bitmap = resources.find(ResourceType::bitmap, 139);
        if (bitmap) colours = bitmapColourTable(*bitmap);
    }
    Rgb24 colour(int index) const {
        const Rgb& c = colours.at(index);
        return {c.red, c.green, c.blue};
    }
    bool isBackground(const Shot& shot, int x, int y) const {
        return shot.at(x, y) == colour(background.pixel(x, y));
    }

    EmbeddedResources resources;
    std::vector<Rgb> colours;
    Image background;
};

class EndToEndTest : public ::testing::Test {
  protected:
    void SetUp() override {
        std::remove(errorFile.c_str());
        child = fork();
        if (child == 0) {
            // What the program says on stderr, for the tests that read it.
            if (FILE* file = std::fopen(errorFile.c_str(), "w")) dup2(fileno(file), 2);
            execl(program(), program(), static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_GT(child, 0);
        for (auto deadline = Clock::now() + 15s; Clock::now() < deadline; pause(100ms)) {
            std::string found = shell("xdotool search --onlyvisible --name '^Telvo Tankrusch!$'");
            if (!found.empty()) {
                window = found.substr(0, found.find('\n'));
                break;
            }
        }
        ASSERT_FALSE(window.empty()) << "the game window did not appear";
        std::string geometry = shell("xdotool getwindowgeometry --shell " + window);
        auto value = [&geometry](const std::string& key) {
            std::size_t at = geometry.find(key + "=");
            return at == std::string::npos ? -1 : std::atoi(geometry.c_str() + at + key.size() + 1);
        };
        windowX = value("X");
        windowY = value("Y");
        ASSERT_EQ(value("WIDTH"), 400);
        menuHeight = value("HEIGHT") - 300;
        ASSERT_GT(menuHeight, 0) << "the menu bar sits above the client area";
        // The first frames are drawn once most of the client area is the background.
        bool drawn = false;
        for (auto deadline = Clock::now() + 15s; !drawn && Clock::now() < deadline; pause(200ms))
            drawn = backgroundPixels(shot()) > 400 * 300 / 2;
        ASSERT_TRUE(drawn) << "the playfield was never shown";
    }

    void TearDown() override {
        if (child > 0 && !exited) {
            kill(child, SIGKILL);
            waitpid(child, nullptr, 0);
        }
        if (windowManager > 0) {
            kill(windowManager, SIGTERM);
            waitpid(windowManager, nullptr, 0);
        }
    }

    // Starts openbox on the display and waits until it has taken the game window.
    void startWindowManager() {
        windowManager = fork();
        if (windowManager == 0) {
            execlp("openbox", "openbox", static_cast<char*>(nullptr));
            _exit(127);
        }
        ASSERT_GT(windowManager, 0);
        bool managed = false;
        for (auto deadline = Clock::now() + 10s; !managed && Clock::now() < deadline;
             pause(100ms)) {
            int status = 0;
            ASSERT_NE(waitpid(windowManager, &status, WNOHANG), windowManager)
                << "openbox did not start (is it installed?)";
            managed = windowProperty(window, "_NET_WM_ALLOWED_ACTIONS").find("MINIMIZE") !=
                      std::string::npos;
        }
        ASSERT_TRUE(managed) << "openbox never managed the game window";
    }

    std::string windowProperty(const std::string& id, const std::string& name) {
        return shell("xprop -id " + id + " " + name + " 2>/dev/null");
    }

    std::string programErrors() {
        std::string text;
        if (FILE* file = std::fopen(errorFile.c_str(), "r")) {
            char chunk[4096];
            std::size_t n;
            while ((n = std::fread(chunk, 1, sizeof chunk, file)) > 0) text.append(chunk, n);
            std::fclose(file);
        }
        return text;
    }

    Shot shot(const std::string& saveAs = "") {
        int x = windowX, y = windowY + menuHeight;
        std::string crop = "400x300+" + std::to_string(x) + "+" + std::to_string(y);
        if (!saveAs.empty())
            shell("import -window root -crop " + crop + " +repage " TANKRUSCH_BINARY_DIR "/tests/" +
                  saveAs);
        std::string raw = shell("import -window root -crop " + crop + " -depth 8 rgb:-");
        Shot result;
        if (raw.size() != 400 * 300 * 3) return result;
        for (std::size_t i = 0; i < raw.size(); i += 3)
            result.pixels.push_back(
                {std::uint8_t(raw[i]), std::uint8_t(raw[i + 1]), std::uint8_t(raw[i + 2])});
        return result;
    }

    void xdotool(const std::string& arguments) { shell("xdotool " + arguments); }

    // Opens the popup "Spel" with the mouse and takes its n-th item with the keyboard.
    void gameMenuItem(int n) {
        xdotool("mousemove " + std::to_string(windowX + 20) + " " +
                std::to_string(windowY + menuHeight / 2) + " click 1");
        pause(400ms);
        for (int i = 0; i < n; ++i) xdotool("key Down");
        xdotool("key Return");
    }

    // The exit status, or -1 when the program is still running after `time`.
    int exitStatusWithin(std::chrono::milliseconds time) {
        for (auto deadline = Clock::now() + time; Clock::now() < deadline; pause(20ms)) {
            int status = 0;
            if (waitpid(child, &status, WNOHANG) == child) {
                exited = true;
                return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            }
        }
        return -1;
    }

    int backgroundPixels(const Shot& s) {
        if (s.pixels.empty()) return 0;
        int matching = 0;
        for (int y = 0; y < std::min(300, expected.background.height); ++y)
            for (int x = 0; x < std::min(400, expected.background.width); ++x)
                matching += expected.isBackground(s, x, y) ? 1 : 0;
        return matching;
    }

    // Mean column of the pixels of rows [top, bottom) that are not the background.
    double movedColumn(const Shot& s, int top, int bottom) {
        double sum = 0;
        int count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < 300; ++x)
                if (!expected.isBackground(s, x, y)) sum += x, ++count;
        return count ? sum / count : -1;
    }

    int changedPixels(const Shot& s, int top, int bottom) {
        int count = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = 0; x < 300; ++x) count += expected.isBackground(s, x, y) ? 0 : 1;
        return count;
    }

    // The top row of the truck (and the ball on it): the first mostly-changed row from below.
    int truckTop(const Shot& s) {
        int top = 300;
        for (int y = 299; y > 150; --y) {
            int changed = changedPixels(s, y, y + 1);
            if (changed > 0)
                top = y;
            else if (top < 300 && y < top - 3)
                break;
        }
        return top;
    }

    Expected expected;
    const std::string errorFile = TANKRUSCH_BINARY_DIR "/tests/end-to-end-stderr.txt";
    pid_t windowManager = -1;
    pid_t child = -1;
    bool exited = false;
    std::string window;
    int windowX = 0, windowY = 0, menuHeight = 0;
};

TEST_F(EndToEndTest, ThePlayfieldShowsTheBackgroundThroughThePalette) {
    ASSERT_EQ(expected.colours.size(), 256u);
    Shot s = shot("end-to-end-start.png");
    ASSERT_EQ(s.pixels.size(), 400u * 300u);
    std::set<Rgb24> palette;
    for (int i = 0; i < 256; ++i) palette.insert(expected.colour(i));
    int outside = 0;
    for (const Rgb24& pixel : s.pixels) outside += palette.count(pixel) ? 0 : 1;
    EXPECT_EQ(outside, 0) << "every pixel is a palette colour";
    EXPECT_GT(backgroundPixels(s), 400 * 300 / 2) << "most of the picture is the background";
}

TEST_F(EndToEndTest, HoldingRightMovesTheTruckAndSpaceLaunchesTheBall) {
    Shot before = shot();
    ASSERT_EQ(before.pixels.size(), 400u * 300u);
    int top = truckTop(before);
    ASSERT_LT(top, 300) << "the truck is on the road";
    double start = movedColumn(before, top, 300);

    xdotool("keydown Right");
    pause(700ms);
    xdotool("keyup Right");
    pause(200ms);
    Shot after = shot("end-to-end-right.png");
    EXPECT_GT(movedColumn(after, top, 300), start + 20) << "the truck drove right";

    // Between the boxes and the truck there is only sky until the ball is launched.
    int skyTop = top - 90, skyBottom = top - 4;
    ASSERT_EQ(changedPixels(after, skyTop, skyBottom), 0);
    xdotool("key space");
    bool launched = false;
    for (auto deadline = Clock::now() + 5s; !launched && Clock::now() < deadline; pause(100ms))
        launched = changedPixels(shot(), skyTop, skyBottom) > 0;
    EXPECT_TRUE(launched) << "the ball rose from the truck";
}

TEST_F(EndToEndTest, GameRulesFromTheMenuOpenTheInformationDialogAndOkClosesIt) {
    gameMenuItem(2);  // "Spelregler"
    std::string dialog;
    for (auto deadline = Clock::now() + 5s; dialog.empty() && Clock::now() < deadline; pause(100ms))
        dialog = shell("xdotool search --onlyvisible --name '^Information$'");
    ASSERT_FALSE(dialog.empty()) << "the dialog \"Information\" opened";
    pause(300ms);
    shell("import -window root " TANKRUSCH_BINARY_DIR "/tests/end-to-end-rules.png");

    // The text field follows OK in the tab order; its text, copied, is the game rules.
    xdotool("key Tab ctrl+a ctrl+c");
    pause(300ms);
    QString text = QGuiApplication::clipboard()->text();
    EXPECT_TRUE(
        text.contains(QString::fromUtf8("Spelet går ut på att tanka tankbilen full med mjölk")))
        << text.toStdString();
    EXPECT_TRUE(text.contains(QString::fromUtf8("Röd droppe ger 111 poäng.")));

    xdotool("key shift+Tab Return");  // back to OK
    bool closed = false;
    for (auto deadline = Clock::now() + 3s; !closed && Clock::now() < deadline; pause(100ms))
        closed = shell("xdotool search --onlyvisible --name '^Information$'").empty();
    EXPECT_TRUE(closed) << "OK closed the dialog";
    EXPECT_EQ(exitStatusWithin(300ms), -1) << "and the game goes on";

    // The game window has the keyboard again and shows the play: Right drives the truck.
    pause(300ms);
    Shot before = shot();
    int top = truckTop(before);
    ASSERT_LT(top, 300);
    double start = movedColumn(before, top, 300);
    xdotool("keydown Right");
    pause(700ms);
    xdotool("keyup Right");
    pause(200ms);
    EXPECT_GT(movedColumn(shot(), top, 300), start + 20) << "the truck drove right";
}

TEST_F(EndToEndTest, AKeyReleasedWhileAnotherWindowHasTheKeyboardDoesNotStick) {
    Shot before = shot();
    int top = truckTop(before);
    ASSERT_LT(top, 300);
    double start = movedColumn(before, top, 300);

    // Right is held, another window takes the keyboard, Right is released there.
    QWindow other;
    other.resize(100, 100);
    other.show();
    QGuiApplication::processEvents();
    std::string otherId = std::to_string(other.winId());
    xdotool("keydown Right");
    pause(150ms);
    xdotool("windowfocus --sync " + otherId);
    pause(200ms);
    xdotool("keyup Right");
    QGuiApplication::processEvents();
    xdotool("windowfocus --sync " + window);
    pause(300ms);

    // Back in the game, the truck stands still and Left drives it at once.
    Shot back = shot();
    double stopped = movedColumn(back, top, 300);
    EXPECT_GT(stopped, start) << "Right drove the truck while it was held";
    pause(600ms);
    EXPECT_NEAR(movedColumn(shot(), top, 300), stopped, 1.0) << "the truck drove on by itself";
    xdotool("keydown Left");
    pause(500ms);
    xdotool("keyup Left");
    pause(200ms);
    EXPECT_LT(movedColumn(shot(), top, 300), stopped - 20) << "Left drives the truck";
}

TEST_F(EndToEndTest, TheWindowManagerIsAskedForACaptionAndOnlyTheBoxesThatWork) {
    ASSERT_NO_FATAL_FAILURE(startWindowManager());
    // The Motif hints: the game window may be moved, minimised and closed, and has a
    // border, a caption, a system menu and a minimise box; never a sizing frame or
    // maximise box.
    EXPECT_NE(windowProperty(window, "_MOTIF_WM_HINTS").find("= 0x3, 0x2c, 0x3a,"),
              std::string::npos)
        << windowProperty(window, "_MOTIF_WM_HINTS");
    std::string actions = windowProperty(window, "_NET_WM_ALLOWED_ACTIONS");
    EXPECT_NE(actions.find("_NET_WM_ACTION_MINIMIZE"), std::string::npos) << actions;
    EXPECT_NE(actions.find("_NET_WM_ACTION_CLOSE"), std::string::npos) << actions;
    EXPECT_EQ(actions.find("_NET_WM_ACTION_MAXIMIZE"), std::string::npos) << actions;
    EXPECT_EQ(actions.find("_NET_WM_ACTION_RESIZE"), std::string::npos) << actions;

    // The information dialog's template has no system menu: a caption and a border only.
    xdotool("windowfocus --sync " + window);
    xdotool("key F10");
    pause(400ms);
    xdotool("key Down Down Return");  // "Spelregler"
    std::string dialog;
    for (auto deadline = Clock::now() + 5s; dialog.empty() && Clock::now() < deadline; pause(100ms))
        dialog = shell("xdotool search --onlyvisible --name '^Information$' | head -1");
    ASSERT_FALSE(dialog.empty()) << "the dialog \"Information\" opened";
    dialog = dialog.substr(0, dialog.find('\n'));
    pause(300ms);
    EXPECT_NE(windowProperty(dialog, "_MOTIF_WM_HINTS").find("= 0x3, 0x4, 0xa,"), std::string::npos)
        << windowProperty(dialog, "_MOTIF_WM_HINTS");
    std::string dialogActions = windowProperty(dialog, "_NET_WM_ALLOWED_ACTIONS");
    EXPECT_EQ(dialogActions.find("_NET_WM_ACTION_MAXIMIZE"), std::string::npos) << dialogActions;
    EXPECT_EQ(dialogActions.find("_NET_WM_ACTION_RESIZE"), std::string::npos) << dialogActions;
}

TEST_F(EndToEndTest, WithoutASoundDeviceOneLineSaysSoAndTheBackendIsQuiet) {
    // The virtual display has no sound server.
    std::string errors = programErrors();
    const std::string ours =
        "tankrusch: ingen ljudutg\xC3\xA5ng hittades, spelet spelas utan ljud\n";
    std::size_t first = errors.find(ours);
    EXPECT_NE(first, std::string::npos) << errors;
    EXPECT_EQ(errors.find(ours, first + 1), std::string::npos) << "said once";
    EXPECT_EQ(errors.find("PulseAudio"), std::string::npos) << errors;
    EXPECT_EQ(errors.find("pa_context"), std::string::npos) << errors;
}

TEST_F(EndToEndTest, QuitFromTheMenuEndsWithExitStatusZeroWithinTwoSeconds) {
    gameMenuItem(3);  // "Avsluta (Alt-F4)"
    EXPECT_EQ(exitStatusWithin(2s), 0);
}

TEST_F(EndToEndTest, AltF4EndsWithExitStatusZeroWithinTwoSeconds) {
    xdotool("key alt+F4");
    EXPECT_EQ(exitStatusWithin(2s), 0);
}

}  // namespace
}  // namespace tankrusch

int main(int argc, char** argv) {
    // A client of the same X display, for the clipboard.
    QGuiApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
