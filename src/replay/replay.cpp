// SPDX-License-Identifier: GPL-3.0-or-later
#include "replay/replay.h"

#include "engine/game_services.h"

namespace tankrusch {

namespace {

// Replays a game record by unrolling its two lists of runs: runTick() takes one tick from the
// timing runs, nextInput() one input for each update, and play() passes that input to the
// playfield through the shared key latch. The first problem is written to why, and from then on
// runTick() plays nothing. replayGame() calls runTick() until it returns false and gathers the
// outcome.
std::string describe(RecordedInput input) {
    std::string text = input.fire ? "fire" : "no fire";
    text += input.horizontal > 0 ? ", right" : input.horizontal < 0 ? ", left" : ", no direction";
    return text;
}

}  // namespace

Replay::Replay(const GameRecord& record, const Resources& resources, bool drawFrames)
    : timing(record.timingRuns()),
      inputs(record.inputRuns()),
      screen(resources, display),
      drawFrames(drawFrames),
      blank(Screen::frameBytes, 0) {
    if (drawFrames) screen.createScreen();
    playfield = std::make_unique<Playfield>(
        GameServices{unreadClock, resources, sound, screen, latch, tamper});
}

Replay::~Replay() = default;

std::span<const std::uint8_t> Replay::frame() {
    std::uint8_t* buffer = screen.frameBuffer();
    // Without a frame buffer the caller still gets a full frame of zeros, owned by this Replay.
    if (!buffer) return blank;
    return {buffer, static_cast<std::size_t>(Screen::frameBytes)};
}

bool Replay::nextInput(RecordedInput& input) {
    if (inputAt >= inputs.size()) return false;
    input = inputs[inputAt].input;
    // The counter is raised before it is compared, so a run must hold at least one update; a run
    // of 3 ends with its third call.
    if (++updatesIntoRun == inputs[inputAt].updates) {
        ++inputAt;
        updatesIntoRun = 0;
    }
    return true;
}

void Replay::play(RecordedInput input, bool beforeDraw) {
    // Only what the recorded poll found is held; nothing is left to be released.
    latch = KeyLatch{};
    latch.spacePressed = input.fire;
    latch.leftPressed = input.horizontal < 0;
    latch.rightPressed = input.horizontal > 0;
    if (beforeDraw)
        playfield->updateBeforeDraw();
    else
        playfield->update();
    ++updates;
    if (onUpdate) onUpdate(*playfield);
    const Keyboard& k = playfield->keyboard;
    const RecordedInput polled{k.fire, static_cast<std::int8_t>(k.horizontal)};
    if (polled != input)
        why = "update " + std::to_string(updates) + ": the record says " + describe(input) +
              ", but the game's keyboard gave " + describe(polled);
}

bool Replay::runTick() {
    if (!why.empty() || timingAt >= timing.size()) return false;
    // The game asks to play again or ends before its next tick: no game goes on after it
    // is over, where it would serve again and again.
    if (overAt >= 0) {
        // Both numbers count from 1 in the text: with ticks at 42 and overAt at 41 it names ticks
        // 43 and 42.
        why = "tick " + std::to_string(ticks + 1) + ": the game was over in tick " +
              std::to_string(overAt + 1);
        return false;
    }
    // Read before the counters move, as timingAt may step to the next run or past the last one.
    const bool onTime = timing[timingAt].onTime;
    if (++ticksIntoRun == timing[timingAt].ticks) {
        ++timingAt;
        ticksIntoRun = 0;
    }

    const std::size_t soundsBefore = sound.started.size();
    drawnLast = false;
    // A late tick uses up one input, an on-time tick two, the second through updateBeforeDraw(). A
    // mismatch in the first update skips the second.
    for (int u = 0; u < (onTime ? 2 : 1) && why.empty(); ++u) {
        RecordedInput input;
        // The decoder and the recorder keep both lists in step; a record built otherwise
        // ends here.
        if (!nextInput(input)) {
            why = "the inputs end before the ticks";
            break;
        }
        play(input, u == 1);
    }
    if (onTime && why.empty()) {
        if (drawFrames && ticks >= firstDrawn && screen.frameBuffer()) playfield->draw();
        // Set even when no picture was made, so it follows the record's timing and not drawFrames
        // or firstDrawn.
        drawnLast = true;
    }
    sounds.assign(sound.started.begin() + static_cast<std::ptrdiff_t>(soundsBefore),
                  sound.started.end());
    sound.started.clear();
    // Taken before ticks is raised, so it is the index of this tick. A record may end here; one
    // more tick is a problem.
    if (overAt < 0 && playfield->gameOver) overAt = static_cast<std::int64_t>(ticks);
    ++ticks;
    // A tick that a problem cut short still counts and returns true, so onTick sees it; the next
    // call returns false.
    return true;
}

ReplayOutcome replayGame(const GameRecord& record, const Resources& resources,
                         const std::function<void(Replay&)>& onTick, bool drawFrames,
                         const std::function<void(const Playfield&)>& onUpdate) {
    Replay replay(record, resources, drawFrames);
    replay.onUpdate = onUpdate;
    while (replay.runTick()) {
        if (onTick) onTick(replay);
    }
    ReplayOutcome outcome;
    outcome.problem = replay.problem();
    // The count alone is not enough, as a problem in the last tick leaves it complete.
    outcome.played = outcome.problem.empty() && replay.ticksRun() == record.ticks();
    if (outcome.problem.empty() && !outcome.played) outcome.problem = "the replay ended early";
    outcome.score = replay.game().score.value;
    outcome.updates = replay.updatesRun();
    outcome.ticks = replay.ticksRun();
    outcome.tampered = record.tampered || replay.tamperFlag();
    outcome.gameOverTick = replay.gameOverTick();
    return outcome;
}

}  // namespace tankrusch
