// SPDX-License-Identifier: GPL-3.0-or-later
// GameController: drives the game on a fixed schedule of one frame every 40 ms and carries
// the request flags through which menu, keys and dialogs ask the main loop for dialogs,
// restarts and the end of the program.
//
// Frame n of a schedule is due at startTime + 40 n. A tick that starts before its frame is
// due waits for it, then updates and renders (render updates once more and draws); a tick
// that starts late only updates.
#pragma once

#include <cstdint>
#include <memory>

#include "engine/game_services.h"
#include "protocol/game_record.h"

namespace tankrusch {

class Playfield;

class GameController {
  public:
    static constexpr std::uint32_t frameLength = 40;
    static constexpr std::uint32_t tickSleep = 5;

    explicit GameController(const GameServices& services);
    virtual ~GameController();

    GameController(const GameController&) = delete;
    GameController& operator=(const GameController&) = delete;

    void tick();
    // No frames are owed for the time spent in a dialog.
    void resumeTiming();

    bool askPlayAgain = false;
    bool askRegister = false;
    bool restartRequested = false;
    bool gameOver = false;
    bool openRegisterDialog = false;
    bool openInfoDialog = false;
    bool busy = false;
    std::unique_ptr<Playfield> playfield;  // none when a game could not be built
    bool quitRequested = false;
    std::uint32_t startTime = 0;
    std::int32_t frameCount = 0;
    std::uint32_t tickTime = 0;

    // True when the last tick() was on time and rendered its frame.
    bool drewLastTick = false;

    // What the current game's state has depended on so far, tick by tick: a new one with
    // every game. Shared, so that the run can keep the record of its best game after the game
    // is gone.
    std::shared_ptr<GameRecord> record;

  private:
    void newPlayfield();
    void waitForFrame();
    void recordUpdate();

    GameServices services;
};

}  // namespace tankrusch
