// SPDX-License-Identifier: GPL-3.0-or-later
// The form value encoding and the parsing of the portal's reply, with a randomized run of
// both over arbitrary bytes.
#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <vector>

#include "form.h"
#include "protocol/scramble.h"
#include "protocol/submission.h"

namespace tankrusch {
namespace {

const FieldKey countingKey = *fieldKeyFromHex("0102030405060708");

TEST(Scramble, XorsWithTheRepeatingKeyAndWritesTwoUppercaseDigits) {
    // Each byte of "12345678" XOR its key byte is 0x30; the ninth byte wraps to key byte 0.
    EXPECT_EQ(scramble("123456789", countingKey), "303030303030303038");
    FieldKey zero{};
    EXPECT_EQ(scramble(std::string("\x0A\xFF", 2), zero), "0AFF");
    EXPECT_EQ(scramble("", countingKey), "");
    EXPECT_EQ(scramble(std::int64_t{-500}, zero), "2D353030");
    // Every value starts again at key byte 0.
    EXPECT_EQ(scramble("1", countingKey), scramble("123", countingKey).substr(0, 2));
}

TEST(Scramble, FieldKeyMustBeSixteenHexDigits) {
    EXPECT_EQ(fieldKeyFromHex("0a0B0c0D0e0F1011"),
              (FieldKey{0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11}));
    for (const char* bad : {"", "0102030405060", "010203040506070809", "01020304050607GG"}) {
        EXPECT_FALSE(fieldKeyFromHex(bad)) << bad;
    }
}

struct ReplyCase {
    const char* name;
    std::string bytes;
    std::int32_t status;
    std::int32_t version;
    std::string text;
};

TEST(Reply, StatusVersionAndTextFromTheTrimmedReply) {
    const ReplyCase cases[] = {
        {"accepted", "0", 0, 0, "0"},
        {"version on the second line", "1\r\n4\r\n", 1, 4, "1\r\n4"},
        {"blank lines before", "\r\n\r\n \t2\r\n5 more", 2, 5, "2\r\n5 more"},
        {"signs and trailing text", "-7 fel\n+12x", -7, 12, "-7 fel\n+12x"},
        {"version after blank lines", "0\r\n\r\n  3", 0, 3, "0\r\n\r\n  3"},
        {"no number on the second line", "1\nokänd", 1, 0, "1\nokänd"},
        {"too big for 32 bits", "99999999999\n-99999999999",
         std::numeric_limits<std::int32_t>::max(), std::numeric_limits<std::int32_t>::min(),
         "99999999999\n-99999999999"},
        // Not the portal's: the version stays as it was (3 at start-up).
        {"error page", "<html><body>500</body></html>", statusNoNumber, 3,
         "<html><body>500</body></html>"},
        {"error page with a number below", "Service Unavailable\n503 error", statusNoNumber, 3,
         "Service Unavailable\n503 error"},
        {"empty", "", statusNoNumber, 3, ""},
        {"only white space", " \r\n\t ", statusNoNumber, 3, ""},
        {"a sign alone", "-\n4", statusNoNumber, 3, "-\n4"},
        {"long reply", "0\n" + std::string(400, 'x'), 0, 0, "0\n" + std::string(253, 'x')},
    };
    for (const ReplyCase& c : cases) {
        HighScoreRecord record;
        parseReply(c.bytes, record);
        EXPECT_EQ(record.status, c.status) << c.name;
        EXPECT_EQ(record.replyVersion, c.version) << c.name;
        EXPECT_EQ(record.replyText, c.text) << c.name;
    }
}

TEST(Reply, TrimRemovesOnlyBlanksTabsAndLineEndsAtTheEnds) {
    EXPECT_EQ(trimReply(" \t\r\n1 \v 2\n\r\t "), "1 \v 2");
    EXPECT_EQ(trimReply("\v1\f"), "\v1\f");
    EXPECT_EQ(trimReply("\r\n"), "");
}

// Arbitrary bytes, with a bias towards what a reply is made of.
std::vector<char> randomBytes(std::mt19937& random, std::size_t length) {
    static const char common[] = "0123456789 \t\r\n+-\v";
    std::vector<char> bytes(length);
    for (char& b : bytes) {
        b = random() % 2 ? common[random() % (sizeof common - 1)] : static_cast<char>(random());
    }
    return bytes;
}

TEST(Randomized, ReplyParsingStaysInsideTheReceivedBytes) {
    std::mt19937 random(20240611);
    for (int round = 0; round < 20000; ++round) {
        // Exactly sized, so that any read past the end is caught by the address sanitizer.
        std::vector<char> bytes = randomBytes(random, random() % 600);
        std::string_view received(bytes.data(), bytes.size());
        HighScoreRecord record;
        parseReply(received, record);
        ASSERT_LE(record.replyText.size(), HighScoreRecord::replyTextLength);
        ASSERT_EQ(record.replyText, trimReply(received).substr(0, 255));
        if (record.status != statusNoNumber) {
            ASSERT_TRUE(leadingNumber(received).has_value());
        }
    }
}

TEST(Randomized, ScrambleIsHexOfTwiceTheLengthAndReversible) {
    std::mt19937 random(7);
    for (int round = 0; round < 5000; ++round) {
        FieldKey key;
        for (auto& k : key) k = static_cast<std::uint8_t>(random());
        std::vector<char> bytes = randomBytes(random, random() % 100);
        std::string value(bytes.begin(), bytes.end());
        std::string scrambled = scramble(value, key);
        ASSERT_EQ(scrambled.size(), 2 * value.size());
        ASSERT_EQ(scrambled.find_first_not_of("0123456789ABCDEF"), std::string::npos);
        ASSERT_EQ(testing::unscramble(scrambled, key), value);
    }
}

}  // namespace
}  // namespace tankrusch
