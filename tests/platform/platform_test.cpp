// SPDX-License-Identifier: GPL-3.0-or-later
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "backends/headless/virtual_clock.h"
#include "platform/fatal.h"
#include "platform/steady_clock.h"
#include "resources/embedded_resources.h"

namespace tankrusch {
namespace {

namespace fs = std::filesystem;

// Every file of resources/ is in the program, byte for byte, under its type and id.
TEST(EmbeddedResourcesTest, HoldsEveryFileOfTheResourceFolder) {
    // The file name is the key: its stem holds the id and its extension the type, so each file can
    // be looked up without a list kept by hand.
    EmbeddedResources resources;
    // Counts the files compared, because a loop over an empty folder would otherwise pass without
    // checking anything.
    int seen = 0;
    for (const auto& entry : fs::directory_iterator(fs::path(TANKRUSCH_SOURCE_DIR) / "resources")) {
        std::string stem = entry.path().stem().string(), extension = entry.path().extension();
        std::optional<Bytes> found;
        if (extension == ".png") {
            // An icon's name has two numbers around the first dash; a stem of 3-1 would be looked
            // up as findIcon(3, 1).
            auto dash = stem.find('-');
            ASSERT_NE(dash, std::string::npos) << stem;
            found = resources.findIcon(std::stoi(stem.substr(0, dash)),
                                       std::stoi(stem.substr(dash + 1)));
        } else {
            // Whatever is neither .rle nor .bmp is looked up as a wave, so a stray file in the
            // folder makes the test fail. A stem that is no number makes stoi throw.
            ResourceType type = extension == ".rle"   ? ResourceType::rcData
                                : extension == ".bmp" ? ResourceType::bitmap
                                                      : ResourceType::wave;
            found = resources.find(type, std::stoi(stem));
        }
        ASSERT_TRUE(found) << entry.path();
        std::ifstream in(entry.path(), std::ios::binary);
        // The extra parentheses keep this from being parsed as the declaration of a function.
        std::vector<std::uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                        std::istreambuf_iterator<char>());
        // Given both ends of both ranges, equal compares the lengths too, so a truncated resource
        // does not pass.
        EXPECT_TRUE(std::equal(bytes.begin(), bytes.end(), found->begin(), found->end()))
            << entry.path();
        ++seen;
    }
    EXPECT_FALSE(resources.find(ResourceType::rcData, 99999));
    EXPECT_FALSE(resources.find(ResourceType::wave, 102));  // the id exists, but as another type
    EXPECT_GT(seen, 0) << "no resource file found in " << TANKRUSCH_SOURCE_DIR << "/resources";
}

TEST(VirtualClockTest, WrapsAroundLikeTheRealClockAndMovesOnlyWhenTold) {
    VirtualClock clock(0xFFFFFFFEu);
    std::uint32_t start = clock.now();
    EXPECT_EQ(clock.now(), start);
    clock.sleep(5);
    // Two milliseconds lead from 0xFFFFFFFE to 0 and three more to 3.
    EXPECT_EQ(clock.now(), 3u);
    EXPECT_EQ(clock.now() - start, 5u);  // differences survive the wrap
    clock.sleepUntil(2);                 // passed: one behind
    EXPECT_EQ(clock.now(), 3u);
    clock.sleepUntil(44);
    EXPECT_EQ(clock.now(), 44u);
}

TEST(SteadyClockTest, SleepUntilWakesAtTheDueMillisecondOrLater) {
    SteadyClock clock;
    for (std::uint32_t ahead : {0u, 1u, 7u, 23u}) {
        const std::uint32_t due = clock.now() + ahead;
        clock.sleepUntil(due);
        // The difference is read as signed, so a due time beyond the wrap still compares
        // correctly.
        EXPECT_GE(static_cast<std::int32_t>(clock.now() - due), 0) << ahead;
    }
    const std::uint32_t before = clock.now();
    clock.sleepUntil(before - 1000);  // long past: returns without waiting for a wrap
    EXPECT_LT(clock.now() - before, 1000u);
}

TEST(FatalErrorDeathTest, ReportsTheTextAndEndsWithAFailureStatus) {
    // The call runs in a child process, which must end with status 1 and write the text to stderr.
    // The pattern is a regular expression, hence the escaped parentheses.
    EXPECT_EXIT(fatalError("Forbidden act() on ball", "Error"), ::testing::ExitedWithCode(1),
                "Error: Forbidden act\\(\\) on ball");
}

}  // namespace
}  // namespace tankrusch
