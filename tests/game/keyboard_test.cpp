// SPDX-License-Identifier: GPL-3.0-or-later
#include "engine/keyboard.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/key_latch.h"

namespace tankrusch {
namespace {

// A step is a key message ("+left" key-down, "-left" key-up) or "poll".
struct PollCase {
    // Also the suffix of the generated test name, so it may hold only letters, digits and
    // underscores and has to be unique in the suite.
    const char* name;
    // Played in order against one latch and one keyboard; the expected values are read after the
    // last step, even when that is not a poll.
    std::vector<std::string> steps;
    // -1 is left, 1 is right and 0 neither; right wins when both are held.
    int horizontal;
    // -1 is up, 1 is down and 0 neither; down wins even when up was pressed later.
    int vertical;
    bool fire;
};
// A failing case prints its name, not its bytes.
void PrintTo(const PollCase& c, std::ostream* os) {
    *os << c.name;
}

// A name outside the five game keys, such as "other", falls through to a code the keyboard should
// ignore.
int keyCode(const std::string& name) {
    if (name == "left") return vk::left;
    if (name == "right") return vk::right;
    if (name == "up") return vk::up;
    if (name == "down") return vk::down;
    if (name == "space") return vk::space;
    return 0x41;
}

class KeyboardPoll : public ::testing::TestWithParam<PollCase> {};

// Key messages change the latch, and poll() carries its state into the keyboard's fields. That is
// why a tap between two polls leaves no trace, and a key released after the last poll still reads
// as held.
TEST_P(KeyboardPoll, GivesStateOfLastPoll) {
    KeyLatch keyLatch;
    Keyboard keyboard(keyLatch);
    for (const std::string& step : GetParam().steps) {
        // A step that is neither "poll" nor starts with '+' is taken as a key-up, and its first
        // character is dropped.
        if (step == "poll")
            keyboard.poll();
        else if (step[0] == '+')
            keyLatch.keyDown(keyCode(step.substr(1)));
        else
            keyLatch.keyUp(keyCode(step.substr(1)));
    }
    EXPECT_EQ(keyboard.horizontal, GetParam().horizontal);
    EXPECT_EQ(keyboard.vertical, GetParam().vertical);
    EXPECT_EQ(keyboard.fire, GetParam().fire);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, KeyboardPoll,
    ::testing::Values(
        PollCase{"nothing", {"poll"}, 0, 0, false},
        PollCase{"leftAndRightGiveRight", {"+left", "+right", "poll"}, 1, 0, false},
        PollCase{"upAndDownGiveDown", {"+down", "+up", "poll"}, 0, 1, false},
        PollCase{"leftReleased", {"+left", "poll", "-left", "poll"}, 0, 0, false},
        PollCase{
            "leftReleasedRightHeld", {"+left", "+right", "poll", "-left", "poll"}, 1, 0, false},
        PollCase{"spaceHeldWithRepeats",
                 {"+space", "poll", "+space", "poll", "+space", "poll"},
                 0,
                 0,
                 true},
        PollCase{"tapBetweenPolls", {"poll", "+space", "-space", "poll"}, 0, 0, false},
        PollCase{"otherKeyIgnored", {"+other", "poll"}, 0, 0, false},
        PollCase{"heldUntilPollAfterRelease", {"+up", "poll", "-up"}, 0, -1, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Keyboard, ResetForgetsHeldKeysUntilTheirNextKeyDown) {
    KeyLatch keyLatch;
    Keyboard keyboard(keyLatch);
    keyLatch.keyDown(vk::space);
    keyLatch.keyDown(vk::right);
    keyLatch.keyUp(vk::left);
    // The reset clears the latch behind the keyboard, so the next poll finds no key although no
    // key-up came for space or right.
    keyboard.reset();
    keyboard.poll();
    EXPECT_FALSE(keyboard.fire);
    EXPECT_EQ(keyboard.horizontal, 0);

    keyLatch.keyDown(vk::space);  // an auto-repeat of the held key
    keyboard.poll();
    EXPECT_TRUE(keyboard.fire);
}

}  // namespace
}  // namespace tankrusch
