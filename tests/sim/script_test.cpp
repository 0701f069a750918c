// SPDX-License-Identifier: GPL-3.0-or-later
#include "script.h"

#include <gtest/gtest.h>

#include <string>

#include "engine/key_latch.h"
#include "options.h"

namespace tankrusch::sim {
namespace {

// Feeds script texts and argument lists straight to parseScript and parseOptions and compares the
// result objects they return, so no simulation runs and no file is read. The accepted inputs come
// first in each pair of tests, with the parsed values checked one by one. The refused inputs
// follow as tables, where a new case is one more row. Several limits are pinned from both sides,
// the accepted value in one test and the next one up in the other.
TEST(Script, ReadsEventsSortedByTickInFileOrderWithinATick) {
    const ScriptResult r = parseScript(
        "# a comment\n"
        "\n"
        "5 keyup left\r\n"
        "  2\tkeydown   space\n"
        "5 f1\n"
        "   # indented comment\n"
        "2 keydown 0x41\n"
        "0 keydown right\n"
        "7 late 60000\n");
    ASSERT_EQ(r.error, "");
    // Nine lines give six events, since the two comments and the blank line yield none. This has
    // to be an ASSERT because the indexing below would run past the end of a shorter list.
    ASSERT_EQ(r.events.size(), 6u);
    EXPECT_EQ(r.events[0].tick, 0u);
    EXPECT_EQ(r.events[0].key, vk::right);
    // Space and 0x41 share tick 2 and must keep their file order, so a sort that is not stable
    // could swap them.
    EXPECT_EQ(r.events[1].key, vk::space);
    EXPECT_EQ(r.events[2].key, 0x41);
    EXPECT_EQ(r.events[3].kind, ScriptEvent::Kind::keyUp);
    // This line ended in \r\n, so the carriage return must not become part of the key name.
    EXPECT_EQ(r.events[3].key, vk::left);
    EXPECT_EQ(r.events[4].kind, ScriptEvent::Kind::f1);
    EXPECT_EQ(r.events[5].kind, ScriptEvent::Kind::late);
    // 60000 is the longest lateness accepted; the next test has 60001 refused.
    EXPECT_EQ(r.events[5].milliseconds, 60000u);
}

TEST(Script, MalformedLineIsNamedWithItsNumber) {
    const char* bad[] = {"x keydown space",
                         "-1 keyup left",
                         "3",
                         "3 keydown",
                         "3 keydown banana",
                         "3 jump",
                         "3 f1 space",
                         "3 keydown 0xZZ",
                         "3 keydown space extra",
                         "3 keydown 0x",
                         "99999999999999999999 f1",
                         "3 KEYDOWN space",
                         "3 late",
                         "3 late 60001",
                         "3 late -5",
                         "3 late 5 5"};
    // The bad line comes third, after a valid event and a comment, so the reported number must
    // count comment lines too.
    for (const char* line : bad) {
        const ScriptResult r = parseScript(std::string("1 keydown up\n# fine\n") + line + "\n");
        // Searching backwards from position 0 can only match at the very start, which makes this a
        // prefix test.
        EXPECT_EQ(r.error.rfind("script line 3: ", 0), 0u) << line << " -> " << r.error;
        EXPECT_TRUE(r.events.empty()) << line;
    }
}

TEST(Options, DefaultsAndValues) {
    OptionsResult r = parseOptions({});
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.options.ticks, 1000u);
    EXPECT_EQ(r.options.clockStart, 0u);
    EXPECT_FALSE(r.options.scriptPath);
    EXPECT_FALSE(r.options.framesDir);

    // 4294967295 is the largest 32-bit unsigned value; one more is refused below.
    r = parseOptions({"--clock-start", "4294967295", "--ticks", "0", "--script", "a.txt",
                      "--frames", "out", "--autopilot", "4294967295"});
    EXPECT_EQ(r.error, "");
    EXPECT_EQ(r.options.clockStart, 4294967295u);
    EXPECT_EQ(r.options.ticks, 0u);
    EXPECT_EQ(*r.options.scriptPath, "a.txt");
    EXPECT_EQ(*r.options.framesDir, "out");
    EXPECT_EQ(*r.options.autopilotSeed, 4294967295u);
}

TEST(Options, BadArgumentsAreNamed) {
    // Some rows fail only as a combination: --ticks given twice, or --record together with
    // --autopilot, though each value is well formed.
    const std::vector<std::vector<std::string>> bad = {{"--ticks", "-1"},
                                                       {"--ticks", "12x"},
                                                       {"--ticks"},
                                                       {"--ticks", ""},
                                                       {"--clock-start", "4294967296"},
                                                       {"--clock-start", "+5"},
                                                       {"--bogus"},
                                                       {"extra"},
                                                       {"--ticks", "1", "--ticks", "2"},
                                                       {"--script", ""},
                                                       {"--autopilot", "4294967296"},
                                                       {"--autopilot", "x"},
                                                       {"--record", "r", "--autopilot", "1"}};
    for (const auto& args : bad) {
        const OptionsResult r = parseOptions(args);
        EXPECT_NE(r.error, "") << args[0];
        // The message must fit on one line.
        EXPECT_EQ(r.error.find('\n'), std::string::npos);
    }
}

}  // namespace
}  // namespace tankrusch::sim
