// SPDX-License-Identifier: GPL-3.0-or-later
// MainLoop: the spine of the program. It owns the game controller and the Screen for the
// whole run with the RunState, starts them up in a fixed order, and then alternates, one pass at a
// time on the only thread, between the dialogs the game asked for, one paint pass (tick and
// present), the best-score capture, the F1 poll, and the dispatch of at most one window message.
//
// The desktop program hands it the Qt services; tests hand it the headless ones.
#pragma once

#include <cstdint>
#include <memory>

#include "app/game_controller.h"
#include "app/run_state.h"
#include "gfx/screen.h"

namespace tankrusch {

class Browser;
class Clock;
class DialogHost;
class Display;
class GameWindow;
class Resources;
class SoundPlayer;
class Submitter;

struct ShellServices {
    Clock& clock;
    const Resources& resources;
    SoundPlayer& sound;
    Display& display;
    GameWindow& window;
    DialogHost& dialogs;
    Browser& browser;
    Submitter& submitter;
};

class MainLoop {
  public:
    explicit MainLoop(const ShellServices& services);
    ~MainLoop();

    MainLoop(const MainLoop&) = delete;
    MainLoop& operator=(const MainLoop&) = delete;

    // Creates the controller (and with it the first game), shows the window and builds the
    // Screen. The run state starts with its own start values.
    void startUp();

    // Runs passes until the quit message is taken; returns its exit code.
    int run();

    // One pass. False once the quit message has been taken.
    bool pass();
    // The exit code carried by the quit message, once it has been taken.
    int exitCode() const { return quitCode; }

    // Ends the program: destroys the controller, releases the frame buffer and posts the
    // quit message with exit code 0. Reached through "Nej" to playing again, menu command
    // 40003 and the closing of the window.
    void teardown();

    // The controller, or nullptr before start-up, after teardown or when it could not be
    // built.
    GameController* controller() { return game.get(); }
    Screen& screen() { return frame; }
    Browser& browser() { return services.browser; }
    RunState& runState() { return state; }

  private:
    void openDialogs(GameController& controller);
    void captureBestScore(GameController& controller);
    std::int32_t sinceStart(const GameController& controller);

    ShellServices services;
    RunState state;
    Screen frame;
    std::unique_ptr<GameController> game;
    int quitCode = 0;
};

}  // namespace tankrusch
