// SPDX-License-Identifier: GPL-3.0-or-later
// The course of a replayed game, on records the game's own code made: a copy keeps the key
// of the game it copies however its ticks, waits and wiggles were changed, and only steered
// games have a key at all.
#include "portal/replay/game_course.h"

#include <gtest/gtest.h>

#include <set>

#include "objects/ball.h"
#include "objects/tank_truck.h"
#include "recorded_game.h"
#include "replay/replay.h"
#include "resources/embedded_resources.h"

namespace tankrusch::portal::testing {
namespace {

const EmbeddedResources& art() {
    static const EmbeddedResources resources;
    return resources;
}

struct Course {
    bool played = false;
    std::int32_t score = 0;
    std::string key;
    std::string fingerprint;
    long long events = 0;
};

Course courseOf(const GameRecord& record) {
    GameCourse course;
    ReplayOutcome outcome = replayGame(record, art(), {}, false,
                                       [&course](const Playfield& at) { course.afterUpdate(at); });
    EXPECT_EQ(outcome.problem, "");
    return {outcome.played, outcome.score, course.courseKey(), course.fingerprint(),
            course.events()};
}

TEST(GameCourse, ACopyHasTheKeyOfItsGameWhateverItsTicksWaitsAndWiggles) {
    RecordedGame game = playRecordedGame(16000, 7);
    Course original = courseOf(game.record);
    ASSERT_TRUE(original.played);
    ASSERT_FALSE(original.key.empty()) << "a steered game";
    ASSERT_GT(original.events, GameCourse::keyEvents);

    std::vector<RecordedInput> inputs = updateInputs(game.record);
    std::vector<RecordedInput> waited = inputs;
    // Waiting with the served ball held, before it is first launched.
    waited.insert(waited.begin() + 1, 100, RecordedInput{});
    GameRecord beginning = game.record.firstTicks(12000);
    ASSERT_GE(courseOf(beginning).events, GameCourse::keyEvents);
    struct Case {
        const char* name;
        GameRecord copy;
        bool whole;  // the same game to its end
    };
    const Case cases[] = {
        {"tick phase moved by one update",
         inTicks(inputs, [](std::uint64_t tick) { return tick > 1; }), true},
        {"every tick late", inTicks(inputs, [](std::uint64_t) { return false; }), true},
        {"every tick on time", inTicks(inputs, [](std::uint64_t) { return true; }), true},
        {"wiggled", inTicks(wiggled(game.record), timingOf(game.record)), true},
        {"waited before the serve", inTicks(waited, timingOf(game.record)), true},
        {"the fire key held where it does nothing",
         inTicks(withIdleFire(game.record), timingOf(game.record)), true},
        {"its beginning", beginning, false},
        {"its beginning played on by another", playSwitchedGame(16000, 7, 12000, -7).record, false},
    };
    for (const Case& c : cases) {
        ASSERT_FALSE(c.copy == game.record) << c.name;
        Course copy = courseOf(c.copy);
        EXPECT_TRUE(copy.played) << c.name;
        EXPECT_EQ(copy.key, original.key) << c.name;
        if (c.whole) {
            EXPECT_EQ(copy.score, original.score) << c.name;
            EXPECT_EQ(copy.fingerprint, original.fingerprint) << c.name;
        } else {
            EXPECT_NE(copy.fingerprint, original.fingerprint) << c.name;
        }
    }
}

TEST(GameCourse, OnlyASteeredGameHasAKeyAndEachItsOwn) {
    // Nobody steers: the truck stands, or is held against a wall.
    Course standing = courseOf(scriptedGame("3 keydown space\n5 keyup space\n", 3000).record);
    Course held =
        courseOf(scriptedGame("2 keydown right\n3 keydown space\n5 keyup space\n", 3000).record);
    // A short game of steering.
    Course brief = courseOf(playRecordedGame(1000).record);
    for (const Course& unsteered : {standing, held, brief}) {
        EXPECT_GT(unsteered.events, 0);
        EXPECT_EQ(unsteered.key, "");
    }
    // Two steering players, one pixel of aim apart, played one whole game: nothing tells it
    // from a copy but its length, and it is too short for a key.
    RecordedGame one = playRecordedGame(16000, -19), other = playRecordedGame(16000, -18);
    ASSERT_NE(one.bytes, other.bytes);
    Course first = courseOf(one.record), second = courseOf(other.record);
    EXPECT_EQ(first.fingerprint, second.fingerprint);
    EXPECT_EQ(first.key, "");
    // The player who always meets the ball with the truck's middle plays one course with
    // every other such player: hardly steered, however long.
    Course middle = courseOf(playRecordedGame(16000, 0).record);
    EXPECT_GT(middle.events, GameCourse::keyEvents);
    EXPECT_EQ(middle.key, "");
}

// Different players, each in a way of its own, never share a key.
TEST(GameCourse, PlayersOfTheirOwnWaysHaveKeysOfTheirOwn) {
    std::set<std::string> keys;
    int keyed = 0;
    for (unsigned seed = 0; seed < 60; ++seed) {
        Course course = courseOf(playOwnWayGame(30000, seed).record);
        if (course.key.empty()) continue;
        ++keyed;
        EXPECT_TRUE(keys.insert(course.key).second) << "seed " << seed;
    }
    EXPECT_GE(keyed, 50) << "their games are steered";
    for (int aim : {-10, -5, 3, 7}) {
        Course course = courseOf(playRecordedGame(16000, aim).record);
        EXPECT_FALSE(course.key.empty()) << aim;
        EXPECT_TRUE(keys.insert(course.key).second) << aim;
    }
}

}  // namespace
}  // namespace tankrusch::portal::testing
