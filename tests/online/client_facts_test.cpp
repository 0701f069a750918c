// SPDX-License-Identifier: GPL-3.0-or-later
// The client facts: the speed count on a fed clock and on the real one, the processor
// texts, and the program-file facts.
#include "protocol/client_facts.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "backends/headless/fixed_system_facts.h"

namespace tankrusch {
namespace {

// Checks the facts the client gathers about its machine and program: a speed count, a processor
// text, and the checksum and size of the program file. ClientFacts asks a system facts object for
// the raw data. FixedSystemFacts feeds it a chosen clock, machine name and set of files for exact
// results, while HostSystemFacts runs the same paths against the real machine. The CRC is also
// tested alone, fed in pieces.
TEST(ClientFacts, SpeedCountsTheReadingsOfTwoWholeSecondsAfterAFreshOne) {
    struct Case {
        const char* name;
        std::int64_t startMillis;
        std::int64_t stepMillis;
        std::int32_t count;
    };
    // With 10 ms steps t0 is read at S+2.010, and the count runs from S+2.020 to S+3.990, which is
    // 198 readings. With 3000 ms steps the first reading after t0 is already past the window, so
    // the count is 0.
    const Case cases[] = {
        // One reading per millisecond from second S.000: the wait ends at S+2.000 and t0
        // is read at S+2.001; the count covers the readings from S+2.002 to S+3.999.
        {"at a second boundary", 0, 1, 1998},
        {"just before a boundary", 999, 1, 1998},
        {"a reading per 10 ms", 0, 10, 198},
        {"a reading takes longer than two seconds", 0, 3000, 0},
    };
    for (const Case& c : cases) {
        FixedSystemFacts system;
        system.millis = c.startMillis;
        system.stepMillis = c.stepMillis;
        EXPECT_EQ(ClientFacts(system).measureSpeed(), c.count) << c.name;
    }
}

// Waits for real seconds to pass, so it is slow by nature. The count depends on the machine, so no
// more than its sign can be checked.
TEST(ClientFacts, SpeedOnTheRealClockIsAPositiveCount) {
    HostSystemFacts system;
    EXPECT_GT(ClientFacts(system).measureSpeed(), 0);
}

TEST(ClientFacts, ProcessorTextsAsTheMachineIsNamed) {
    // The 64-bit names must not be taken for their 32-bit relatives, and an empty name gets the
    // unknown text as well.
    const std::pair<const char*, const char*> cases[] = {
        {"i386", "CPU INTEL 386"},     {"i486", "CPU INTEL 486"},  {"i586", "CPU INTEL PENTIUM"},
        {"i686", "CPU INTEL PENTIUM"}, {"mips", "CPU MIPS R4000"}, {"alpha", "CPU ALPHA 21064"},
        {"x86_64", "CPU UNKNOWN"},     {"aarch64", "CPU UNKNOWN"}, {"", "CPU UNKNOWN"},
    };
    for (const auto& [machine, text] : cases) {
        FixedSystemFacts system;
        system.machine = machine;
        EXPECT_EQ(ClientFacts(system).describeProcessor(), text) << machine;
    }
    EXPECT_EQ(processorText(21064), "CPU ALPHA 21064");
    EXPECT_EQ(processorText(8664), "CPU UNKNOWN");
}

TEST(ClientFacts, ProgramFileFactsAreItsCrcAndSizeOrZeroWhenItCannotBeOpened) {
    FixedSystemFacts system;
    // The digits 1 to 9 as text are the customary input for checking a CRC-32.
    system.files[system.programPath] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    ProgramFileFacts facts = ClientFacts(system).programFileFacts();
    EXPECT_EQ(facts.checksum, 0xCBF43926u);  // the CRC-32 check value
    EXPECT_EQ(facts.size, 9u);

    // No file is stored under this path, so opening it fails and both facts must be zero.
    system.programPath = "/nowhere/tankrusch";
    facts = ClientFacts(system).programFileFacts();
    EXPECT_EQ(facts.checksum, 0u);
    EXPECT_EQ(facts.size, 0u);
}

TEST(ClientFacts, TheRunningProgramFileIsReadWhole) {
    HostSystemFacts system;
    std::string path = system.executablePath();
    // Stops here if the path is wrong, because file_size below would throw on a missing file.
    ASSERT_TRUE(std::filesystem::exists(path)) << path;
    ProgramFileFacts facts = ClientFacts(system).programFileFacts();
    EXPECT_EQ(facts.size, std::filesystem::file_size(path));
    EXPECT_NE(facts.checksum, 0u);
    EXPECT_FALSE(system.readFile("/nowhere/tankrusch", [](auto) {}));
}

TEST(ClientFacts, CrcFedInPiecesEqualsCrcOfTheWhole) {
    Crc32 whole, pieces;
    whole.add("The quick brown fox");
    pieces.add("The qu");
    // An empty piece must leave the running value as it is.
    pieces.add("");
    pieces.add("ick brown fox");
    EXPECT_EQ(pieces.value(), whole.value());
    EXPECT_EQ(Crc32().value(), 0u);
}

}  // namespace
}  // namespace tankrusch
