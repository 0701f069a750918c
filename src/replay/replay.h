// SPDX-License-Identifier: GPL-3.0-or-later
// Replay: plays a GameRecord through the game's own update code, without a window, a clock
// or any toolkit; the portal checks submitted scores with it and tankrusch-sim shows
// recorded games.
//
// Each tick does what the controller's tick does to its game: a late tick updates once, an
// on-time tick updates, then updates before drawing and draws. Before every update the key
// latch is set so that the truck's poll finds the recorded input; after it the keyboard must
// hold exactly that input, or the record cannot have come from the game (after a serve, for
// instance, the game forgets every key) and the replay stops with a problem. So does a
// record that goes on after the tick in which its game was over: the game asks whether to
// play again before it would tick once more.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "backends/headless/memory_display.h"
#include "backends/headless/recording_sound.h"
#include "engine/key_latch.h"
#include "gfx/screen.h"
#include "platform/clock.h"
#include "playfield/playfield.h"
#include "protocol/game_record.h"

namespace tankrusch {

class Resources;

// The replay's clock: a game must never read it. It only counts what was asked of it, so
// that a test can show the state never depends on it.
class UnreadClock final : public Clock {
  public:
    std::uint32_t now() override { return ++reads, 0; }
    void sleep(std::uint32_t) override { ++reads; }
    void sleepUntil(std::uint32_t) override { ++reads; }

    std::uint64_t reads = 0;
};

class Replay {
  public:
    // The resources must be the game's own embedded ones: the sizes of the sprites are part of
    // the rules. With drawFrames every on-time tick draws its frame into frame().
    Replay(const GameRecord& record, const Resources& resources, bool drawFrames = false);
    ~Replay();

    Replay(const Replay&) = delete;
    Replay& operator=(const Replay&) = delete;

    // With drawFrames, frames are drawn from that tick on only (counting from 0): a video of
    // a game's end plays the ticks before it without the cost of their pictures. The first
    // frame drawn is drawn whole, so it shows what it would had every frame been drawn.
    void drawFrom(std::uint64_t tick) { firstDrawn = tick; }

    // Plays the next tick. False, having played nothing, when the record is over or a problem
    // has stopped it.
    bool runTick();

    std::uint64_t ticksRun() const { return ticks; }
    std::uint64_t updatesRun() const { return updates; }
    // The last tick was on time: it drew its frame (when drawing frames).
    bool lastTickDrawn() const { return drawnLast; }
    // The first tick at whose end the game was over; -1 while it is not.
    std::int64_t gameOverTick() const { return overAt; }
    const Playfield& game() const { return *playfield; }
    // The 400 x 300 colour indices of the last drawn frame (all zero before the first).
    std::span<const std::uint8_t> frame();
    const Palette& palette() const { return screen.palette(); }
    // The sounds started during the last tick.
    const std::vector<int>& lastSounds() const { return sounds; }
    // Why the replay stopped before the end of the record; empty while it has not.
    const std::string& problem() const { return why; }
    // The tamper flag of the replayed game: raised only if a counter's guard failed.
    bool tamperFlag() const { return tamper; }
    const UnreadClock& clock() const { return unreadClock; }

    // Called after every update with the game, whatever tick it belongs to: how updates are
    // grouped into ticks changes nothing of the game, so what it sees is the game's course.
    std::function<void(const Playfield&)> onUpdate;

  private:
    bool nextInput(RecordedInput& input);
    void play(RecordedInput input, bool beforeDraw);

    std::vector<GameRecord::TimingRun> timing;
    std::vector<GameRecord::InputRun> inputs;
    std::size_t timingAt = 0, inputAt = 0;
    std::uint32_t ticksIntoRun = 0, updatesIntoRun = 0;

    UnreadClock unreadClock;
    RecordingSound sound;
    MemoryDisplay display;
    Screen screen;
    KeyLatch latch;
    bool tamper = false;
    bool drawFrames;
    std::uint64_t firstDrawn = 0;
    std::unique_ptr<Playfield> playfield;

    std::uint64_t ticks = 0, updates = 0;
    bool drawnLast = false;
    std::int64_t overAt = -1;
    std::vector<int> sounds;
    std::vector<std::uint8_t> blank;
    std::string why;
};

struct ReplayOutcome {
    bool played = false;  // every tick of the record ran; otherwise `problem` says why not
    std::string problem;
    std::int32_t score = 0;  // the score after the last update played
    std::uint64_t updates = 0;
    std::uint64_t ticks = 0;
    bool tampered = false;           // the record's tamper mark, or a guard failed in the replay
    std::int64_t gameOverTick = -1;  // the first tick that ended with the game over, or -1
};

// Plays a whole record. onTick, when given, is called after every tick (25 per second of
// play) with the replay. With drawFrames the frames are drawn; a late tick keeps the last
// one, so a video takes frame() once per tick.
// onUpdate, when given, is the replay's onUpdate.
ReplayOutcome replayGame(const GameRecord& record, const Resources& resources,
                         const std::function<void(Replay&)>& onTick = {}, bool drawFrames = false,
                         const std::function<void(const Playfield&)>& onUpdate = {});

}  // namespace tankrusch
