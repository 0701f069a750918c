// SPDX-License-Identifier: GPL-3.0-or-later
// A long game under seeded pseudo-random keys, checking after every tick that the lists agree
// with the dead flags, that speeds and positions stay in their ranges, and that the drop is
// in one of its states. Run in the sanitizer build, it also proves the game frees what it
// allocates exactly once.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>

#include "protocol/score_bound.h"
#include "sim_run.h"

namespace tankrusch {
namespace {

std::string randomScript(std::uint32_t seed, int ticks) {
    std::mt19937 random(seed);
    const char* keys[] = {"left", "right", "space", "up", "down", "0x41"};
    std::string script = "# seeded random keys\n";
    for (int t = 0; t < ticks; ++t) {
        const unsigned roll = random() % 100;
        if (roll < 12) {
            script += std::to_string(t) + (random() % 3 ? " keydown " : " keyup ") +
                      keys[random() % 6] + "\n";
        } else if (roll == 12 && random() % 50 == 0) {
            script += std::to_string(t) + " f1\n";
        }
    }
    return script;
}

// Checks the invariants of a game between two ticks; returns the first broken one.
std::string brokenInvariant(Playfield& g) {
    std::set<const Sprite*> all;
    for (std::int32_t i = 0; i < g.allSprites.count(); ++i)
        if (!all.insert(g.allSprites.at(i)).second) return "a sprite twice in allSprites";
    for (ObjectList* list : {&g.balls, &g.milkBoxes}) {
        std::set<const Sprite*> seen;
        for (std::int32_t i = 0; i < list->count(); ++i) {
            const Sprite* s = list->at(i);
            if (!all.count(s)) return "a listed sprite that allSprites does not own";
            if (!seen.insert(s).second) return "a sprite twice in its list";
        }
    }
    for (const Sprite* s : all)
        if (s->dead && !g.balls.contains(s) && !g.milkBoxes.contains(s))
            return "a dead sprite that the purge should have deleted";
    for (std::int32_t i = 0; i < g.balls.count(); ++i)
        if (!dynamic_cast<const Ball*>(g.balls.at(i))) return "a non-ball in balls";
    for (std::int32_t i = 0; i < g.milkBoxes.count(); ++i)
        if (!dynamic_cast<const MilkBox*>(g.milkBoxes.at(i))) return "a non-box in milkBoxes";
    if (!all.count(g.truck) || g.truck->dead) return "the truck is not a live sprite";
    if (!all.count(g.drop) || g.drop->dead) return "the drop is not a live sprite";
    if (g.ballSpeed < 1 || g.ballSpeed > 3) return "ballSpeed out of 1 to 3";
    if (g.truck->position.x < 51 || g.truck->position.x > 272) return "truck x out of 51 to 272";
    if (g.truck->velocity < -5 || g.truck->velocity > 5) return "truck velocity out of range";
    const Drop& d = *g.drop;
    if (d.kind < 0 || d.kind > 4) return "drop kind out of range";
    const bool parked = d.idle && d.position.y > Drop::groundY;
    const bool falling = !d.idle && d.position.y <= Drop::groundY + Drop::fallStep;
    const bool splashing = !d.idle && d.splashing() && d.splashCountdown >= 1 &&
                           d.splashCountdown <= Drop::splashUpdates;
    if (!parked && !falling && !splashing)
        return "the drop is neither parked, falling nor splashing";
    if (g.jug.level < 0.0f || g.jug.level > static_cast<float>(g.jug.fullHeight))
        return "jug level out of range";
    return "";
}

TEST(Soak, LongGameUnderRandomKeysKeepsItsInvariants) {
    constexpr int ticks = 60000;  // 40 minutes of play
    testing::SimRun run(randomScript(20261222, ticks));
    int games = 1, levels = 0, lostLives = 0;
    std::int32_t lastLevel = 0, lastLives = 4, lastScore = 0;
    long long mostInATick = 0;
    for (int k = 0; k < ticks; ++k) {
        run.tick();
        Playfield& g = run.game();
        const std::string broken = brokenInvariant(g);
        ASSERT_EQ(broken, "") << "tick " << k;
        ASSERT_FALSE(run.simulation->run.tamperFlag) << "tick " << k;
        // A restart begins a new schedule; the new game may well reuse the old one's address.
        if (k > 0 && run.controller().frameCount == 1) {
            ++games;
        } else {
            levels += g.levelNumber - lastLevel;
            if (g.lives.value < lastLives) lostLives += lastLives - g.lives.value;
            // The portal's plausibility limit rests on this bound of one update's points.
            const long long gained = g.score.get() - lastScore;
            ASSERT_LE(gained, maxUpdatesPerFrame * maxPointsPerUpdate) << "tick " << k;
            mostInATick = std::max(mostInATick, gained);
        }
        lastScore = g.score.get();
        lastLevel = g.levelNumber;
        lastLives = g.lives.value;
    }
    // The run must have exercised serving, losing and restarting, or it proves little.
    EXPECT_GT(lostLives, 4);
    EXPECT_GT(games, 1);
    EXPECT_GT(mostInATick, 0) << "the run must have scored";
    RecordProperty("games", games);
    RecordProperty("levels", levels);
}

}  // namespace
}  // namespace tankrusch
