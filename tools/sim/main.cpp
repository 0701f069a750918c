// SPDX-License-Identifier: GPL-3.0-or-later
// tankrusch-sim: runs the game headless on a virtual clock and prints one JSON line per tick.
// Used to replay games and to report bugs; see options.h and script.h for its input.
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>
#include <system_error>
#include <vector>

#include "gfx/png.h"
#include "options.h"
#include "resources/embedded_resources.h"
#include "script.h"
#include "simulation.h"

using namespace tankrusch;

namespace {

constexpr int usageError = 2;

int fail(std::string problem) {
    // The problem quotes what it was given; a line break in there must not split the line.
    for (char& c : problem)
        if (static_cast<unsigned char>(c) < 0x20) c = '?';
    std::fprintf(stderr, "tankrusch-sim: %s\n", problem.c_str());
    return usageError;
}

bool writeFrame(const std::filesystem::path& dir, std::uint64_t tick, sim::Simulation& s) {
    char name[32];
    std::snprintf(name, sizeof name, "tick-%05llu.png", static_cast<unsigned long long>(tick));
    std::vector<std::uint8_t> png =
        encodePngIndexed(Screen::width, Screen::height, s.frame(), s.palette());
    std::ofstream file(dir / name, std::ios::binary);
    file.write(reinterpret_cast<const char*>(png.data()), static_cast<std::streamsize>(png.size()));
    return static_cast<bool>(file);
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

    std::vector<sim::ScriptEvent> events;
    if (options.scriptPath) {
        std::error_code ec;
        // A directory opens like a file here but reads as nothing; it is no script.
        std::ifstream in(*options.scriptPath, std::ios::binary);
        if (!in || std::filesystem::is_directory(*options.scriptPath, ec))
            return fail("cannot read script '" + *options.scriptPath + "'");
        sim::ScriptResult script = sim::parseScript(in);
        if (in.bad()) return fail("cannot read script '" + *options.scriptPath + "'");
        if (!script.error.empty()) return fail(*options.scriptPath + ": " + script.error);
        events = std::move(script.events);
    }

    std::filesystem::path framesDir;
    if (options.framesDir) {
        framesDir = *options.framesDir;
        std::error_code ec;
        std::filesystem::create_directories(framesDir, ec);
        if (!std::filesystem::is_directory(framesDir, ec))
            return fail("cannot use '" + *options.framesDir + "' as the frames directory");
    }

    static const EmbeddedResources resources;
    sim::Simulation simulation(resources, options.clockStart, std::move(events));
    std::string line;
    for (std::uint64_t k = 0; k < options.ticks; ++k) {
        simulation.runTick();
        if (options.framesDir && simulation.controller->drewLastTick &&
            !writeFrame(framesDir, k, simulation)) {
            std::fflush(stdout);
            std::fprintf(stderr, "tankrusch-sim: cannot write the frame of tick %llu\n",
                         static_cast<unsigned long long>(k));
            return 1;
        }
        line = simulation.report();
        line += '\n';
        std::fwrite(line.data(), 1, line.size(), stdout);
    }
    return std::fflush(stdout) == 0 ? 0 : 1;
}
