// SPDX-License-Identifier: GPL-3.0-or-later
// tankrusch-sim: runs the game headless on a virtual clock and prints one JSON line per tick.
// Used to replay games and to report bugs; see options.h and script.h for its input.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "autopilot.h"
#include "build_config.h"
#include "gfx/png.h"
#include "options.h"
#include "protocol/game_record.h"
#include "replay/replay.h"
#include "report.h"
#include "resources/embedded_resources.h"
#include "script.h"
#include "simulation.h"

using namespace tankrusch;

namespace {

// main turns the arguments into options and, unless only help or the version was asked for, takes
// one of two paths: a record goes to replayRecord, anything else runs in a Simulation fed with the
// script's events and, when a seed was given, the autopilot's keys. Both paths write a tick's
// frame before they print its line, so a frame that fails ends the run without that tick's line.
// Reports go to stdout and problems to stderr. Status 2 stands for input that cannot be used, 1
// for output that could not be written.
constexpr int usageError = 2;

// Returns the exit status so that a caller can end with "return fail(...)"; main drops it where an
// output problem has to give 1 instead. The cast to unsigned char matters where char is signed:
// bytes from 0x80 up, as in UTF-8 paths, would otherwise compare as negative and turn into '?'.
int fail(std::string problem) {
    // The problem quotes what it was given; a line break in there must not split the line.
    for (char& c : problem)
        if (static_cast<unsigned char>(c) < 0x20) c = '?';
    std::fprintf(stderr, "tankrusch-sim: %s\n", problem.c_str());
    return usageError;
}

bool writeFrame(const std::filesystem::path& dir, std::uint64_t tick,
                std::span<const std::uint8_t> frame, const Palette& palette) {
    // The longest name fits: 5 characters, up to 20 digits of a 64-bit tick, 4 more and the
    // terminator make 30. Five digits is a minimum width, so tick 7 gives tick-00007.png and tick
    // 100000 gives tick-100000.png.
    char name[32];
    std::snprintf(name, sizeof name, "tick-%05llu.png", static_cast<unsigned long long>(tick));
    std::vector<std::uint8_t> png = encodePngIndexed(Screen::width, Screen::height, frame, palette);
    std::ofstream file(dir / name, std::ios::binary);
    file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    return static_cast<bool>(file);
}

// Flushes stdout first so that the lines of the ticks before this one are out ahead of the
// message.
int frameNotWritten(std::uint64_t tick) {
    std::fflush(stdout);
    std::fprintf(stderr, "tankrusch-sim: cannot write the frame of tick %llu\n",
                 static_cast<unsigned long long>(tick));
    return 1;
}

bool printLine(std::string line) {
    line += '\n';
    return std::fwrite(line.data(), 1, line.size(), stdout) == line.size();
}

// The bytes of a record file; false when it cannot be read or is larger than any record.
bool readRecordFile(const std::string& path, std::vector<std::uint8_t>& bytes) {
    std::error_code ec;
    std::ifstream in(path, std::ios::binary);
    if (!in || std::filesystem::is_directory(path, ec)) return false;
    // Room for one byte more than the limit, so that a file that is too long comes back as
    // maxBytes + 1 bytes and cannot pass for a record of exactly maxBytes.
    bytes.resize(RecordLimits::maxBytes + 1);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Reaching the end of the file early is the normal case and sets the fail bit too, so only
    // bad() tells a real read error. An empty file gives no bytes and true.
    if (in.bad()) return false;
    bytes.resize(static_cast<std::size_t>(in.gcount()));
    return true;
}

// An encoding of no bytes counts as a failure.
bool writeRecordFile(const std::string& path, const GameRecord& record) {
    const std::vector<std::uint8_t> bytes = encodeGameRecord(record);
    std::ofstream file(path, std::ios::binary);
    file.write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return !bytes.empty() && static_cast<bool>(file);
}

// Plays a recorded game, one report per tick. The clock reads as the simulation's does when
// every frame is on time: frame 0 after its 5 ms sleep, frame k at 40 k.
int replayRecord(const sim::Options& options, const Resources& resources,
                 const std::filesystem::path& framesDir) {
    const std::string& path = *options.recordPath;
    std::vector<std::uint8_t> bytes;
    if (!readRecordFile(path, bytes)) return fail("cannot read record '" + path + "'");
    RecordDecoding decoded = decodeGameRecord(bytes);
    if (!decoded.record) return fail(path + ": " + decoded.error);

    Replay replay(*decoded.record, resources, true);
    // The limit is tested before runTick(), so --ticks 0 plays nothing and a limit of N never
    // starts tick N. Without --ticks the default count is ignored and the replay itself says when
    // to stop.
    for (std::uint64_t k = 0; (!options.ticksGiven || k < options.ticks) && replay.runTick(); ++k) {
        if (options.framesDir && replay.lastTickDrawn() &&
            !writeFrame(framesDir, k, replay.frame(), replay.palette()))
            return frameNotWritten(k);
        sim::TickFacts facts;
        facts.tick = static_cast<std::int64_t>(k);
        // With a clock start of 1000 the ticks read 1005, 1040, 1080 and so on: only tick 0 uses
        // the sleep, the others are whole frame lengths from the start.
        facts.clock = options.clockStart +
                      (k == 0 ? GameController::tickSleep
                              : GameController::frameLength * static_cast<std::uint32_t>(k));
        facts.frameCount = static_cast<std::int32_t>(k + 1);
        facts.drawn = replay.lastTickDrawn();
        facts.gameOver = replay.gameOverTick() >= 0;
        facts.tamper = replay.tamperFlag();
        printLine(sim::reportTick(facts, &replay.game(), replay.lastSounds(), replay.frame()));
    }
    if (std::fflush(stdout) != 0) return 1;
    // Looked at only after the loop and the flush, so the ticks that could be played are already
    // printed when a bad record ends in status 2.
    if (!replay.problem().empty()) return fail(path + ": " + replay.problem());
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    sim::OptionsResult parsed = sim::parseOptions(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) return fail(parsed.error);
    const sim::Options& options = parsed.options;
    if (options.help) {
        std::fputs(sim::usageText(), stdout);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }
    if (options.version) {
        std::printf("tankrusch-sim %s\n", build::version);
        return std::fflush(stdout) == 0 ? 0 : 1;
    }

    std::vector<sim::ScriptEvent> events;
    if (options.scriptPath) {
        std::error_code ec;
        // A directory opens like a file here but reads as nothing; it is no script.
        std::ifstream in(*options.scriptPath, std::ios::binary);
        // The overload with an error code keeps is_directory from throwing; a path it cannot
        // examine counts as no directory.
        if (!in || std::filesystem::is_directory(*options.scriptPath, ec))
            return fail("cannot read script '" + *options.scriptPath + "'");
        sim::ScriptResult script = sim::parseScript(in);
        // Checked before the script's own error, so that a failing disk is not reported as a
        // mistake in the script.
        if (in.bad()) return fail("cannot read script '" + *options.scriptPath + "'");
        if (!script.error.empty()) return fail(*options.scriptPath + ": " + script.error);
        events = std::move(script.events);
    }

    std::filesystem::path framesDir;
    if (options.framesDir) {
        framesDir = *options.framesDir;
        std::error_code ec;
        // The error code is not looked at, since the test below decides: what counts is that a
        // directory is there, whether made now or earlier.
        std::filesystem::create_directories(framesDir, ec);
        if (!std::filesystem::is_directory(framesDir, ec))
            return fail("cannot use '" + *options.framesDir + "' as the frames directory");
    }

    static const EmbeddedResources resources;
    if (options.recordPath) return replayRecord(options, resources, framesDir);
    sim::Simulation simulation(resources, options.clockStart, std::move(events));
    std::optional<sim::Autopilot> autopilot;
    if (options.autopilotSeed) autopilot.emplace(*options.autopilotSeed);
    for (std::uint64_t k = 0; k < options.ticks; ++k) {
        // Has to come before runTick(), because the autopilot sets the keys for the tick about to
        // run from the playfield as the last one left it.
        if (autopilot) (*autopilot)(simulation);
        simulation.runTick();
        if (options.framesDir && simulation.controller->drewLastTick &&
            !writeFrame(framesDir, k, simulation.frame(), simulation.palette()))
            return frameNotWritten(k);
        printLine(simulation.report());
    }
    // Reached only when every tick has run; a frame that could not be written returns earlier and
    // leaves no record.
    if (options.writeRecordPath &&
        !writeRecordFile(*options.writeRecordPath, simulation.recordOfGame())) {
        std::fflush(stdout);
        fail("cannot write the record to '" + *options.writeRecordPath + "'");
        return 1;
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
