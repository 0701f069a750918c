// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/service/record_figures.h"

#include <algorithm>
#include <span>

#include "protocol/game_record.h"

namespace tankrusch::portal {

namespace {

// The game updates 50 times a second while its ticks are on time.
constexpr double updatesPerSecondOnTime = 50.0;

// Works out the figures of one decoded game record, and the medians of many such figures for
// comparison. recordFigures reads the runs of equal input and the reported play time;
// typicalFigures takes each figure's median on its own, so the typical values need not come from
// one game.
double median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    // There must be at least one value, which both callers check. 1, 2, 9 give 2; 1, 2, 4, 9 give
    // 3.
    std::size_t middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2;
}

}  // namespace

std::optional<RecordFigures> recordFigures(std::string_view record, std::int32_t playTimeMs) {
    RecordDecoding decoding = decodeGameRecord(std::span<const std::uint8_t>(
        reinterpret_cast<const std::uint8_t*>(record.data()), record.size()));
    if (!decoding.record) return std::nullopt;
    const GameRecord& game = *decoding.record;
    RecordFigures figures;
    figures.updates = static_cast<long long>(game.updates());
    // A negative play time counts as zero, and then both rates below stay 0 instead of being
    // divided by zero.
    figures.playSeconds = std::max(0, playTimeMs) / 1000.0;
    std::vector<GameRecord::InputRun> runs = game.inputRuns();
    // Each run after the first begins with a change, so 3 runs are 2 changes; no runs are 0, not
    // -1.
    long long changes = runs.empty() ? 0 : static_cast<long long>(runs.size()) - 1;
    std::uint32_t idle = 0;
    for (const GameRecord::InputRun& run : runs) {
        if (run.input == RecordedInput{}) idle = std::max(idle, run.updates);
    }
    // Counted in updates at the nominal rate, not in reported time: 500 idle updates are 10
    // seconds even in a game that ran slowly.
    figures.longestIdleSeconds = idle / updatesPerSecondOnTime;
    if (figures.playSeconds > 0) {
        figures.keyChangesPerSecond = changes / figures.playSeconds;
        figures.updatesPerSecond = figures.updates / figures.playSeconds;
    }
    return figures;
}

std::optional<RecordFigures> typicalFigures(std::vector<RecordFigures> figures) {
    if (figures.empty()) return std::nullopt;
    // Takes a pointer to a member and gives that member's median over all the games, as a double.
    auto of = [&](auto member) {
        std::vector<double> values;
        for (const RecordFigures& one : figures) values.push_back(static_cast<double>(one.*member));
        return median(values);
    };
    RecordFigures typical;
    // The cast drops a half: the median of 100 and 101 updates is 100.
    typical.updates = static_cast<long long>(of(&RecordFigures::updates));
    typical.playSeconds = of(&RecordFigures::playSeconds);
    typical.keyChangesPerSecond = of(&RecordFigures::keyChangesPerSecond);
    typical.longestIdleSeconds = of(&RecordFigures::longestIdleSeconds);
    typical.updatesPerSecond = of(&RecordFigures::updatesPerSecond);
    // Only games with a measured reaction count; with none, the typical reaction stays empty too.
    std::vector<double> reactions;
    for (const RecordFigures& one : figures) {
        if (one.reactionMillis) reactions.push_back(static_cast<double>(*one.reactionMillis));
    }
    if (!reactions.empty()) typical.reactionMillis = static_cast<long long>(median(reactions));
    return typical;
}

}  // namespace tankrusch::portal
