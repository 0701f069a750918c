// SPDX-License-Identifier: GPL-3.0-or-later
// The form value encoding, the submission form both ways against fixed vectors, and the
// parsing of the portal's reply, with randomized runs over arbitrary bytes.
#include <gtest/gtest.h>

#include <limits>
#include <random>
#include <vector>

#include "protocol/scramble.h"
#include "protocol/submission.h"
#include "protocol/submission_form.h"

namespace tankrusch {
namespace {

// Checks the text coding of single values, the submission form built from them, and the reading of
// the portal's reply. scramble XORs a value with a repeating eight-byte key and writes it as hex;
// encodeSubmissionForm joins such values into a body with two consistency values, and
// decodeSubmissionForm takes it apart again and compares them. Fixed vectors pin the exact bytes,
// and randomized runs then try the same functions on arbitrary input. parseReply is separate from
// the form and fills a HighScoreRecord from the reply.
const FieldKey countingKey = *fieldKeyFromHex("0102030405060708");

TEST(Scramble, XorsWithTheRepeatingKeyAndWritesTwoUppercaseDigits) {
    // Each byte of "12345678" XOR its key byte is 0x30; the ninth byte wraps to key byte 0.
    EXPECT_EQ(scramble("123456789", countingKey), "303030303030303038");
    FieldKey zero{};
    // Small bytes keep their leading zero and bytes above 127 still take just two digits, since
    // unscramble reads the text in pairs.
    EXPECT_EQ(scramble(std::string("\x0A\xFF", 2), zero), "0AFF");
    EXPECT_EQ(scramble("", countingKey), "");
    // A number is coded as its decimal text, sign included, so the four characters of -500 make
    // eight digits.
    EXPECT_EQ(scramble(std::int64_t{-500}, zero), "2D353030");
    // Every value starts again at key byte 0.
    EXPECT_EQ(scramble("1", countingKey), scramble("123", countingKey).substr(0, 2));
}

TEST(Scramble, FieldKeyMustBeSixteenHexDigits) {
    // The key may mix upper and lower case, unlike scrambled text, where unscramble refuses lower
    // case.
    EXPECT_EQ(fieldKeyFromHex("0a0B0c0D0e0F1011"),
              (FieldKey{0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0F, 0x10, 0x11}));
    // Nothing at all, 13 digits, 18 digits, and the right length with two characters that are not
    // hex.
    for (const char* bad : {"", "0102030405060", "010203040506070809", "01020304050607GG"}) {
        EXPECT_FALSE(fieldKeyFromHex(bad)) << bad;
    }
}

TEST(Scramble, UnscrambleTakesOnlyPairsOfUppercaseDigits) {
    EXPECT_EQ(unscramble("303030303030303038", countingKey), "123456789");
    EXPECT_EQ(unscramble("", countingKey), "");
    // Odd lengths, a lower-case digit and a letter past F. The last two, a sign and a trailing
    // blank, are what a lenient number parser would let through.
    for (const char* bad : {"3", "303", "3a", "3G", "+3", "3 "}) {
        EXPECT_FALSE(unscramble(bad, countingKey)) << bad;
    }
}

// Bodies worked out by hand from the format (CRC-32 of the values, each with a line end).
struct FormVector {
    const char* key;
    // Value i is sent as field f(i+1). The second one, f2, goes out as plain text; the others are
    // scrambled. The order is user name, the f2 value, password, score, play time, speed count,
    // processor, program checksum and program size.
    FormValues plain;
    // The two consistency values follow as fa and fb, each scrambled as decimal text.
    std::uint32_t first;
    std::uint32_t second;
    const char* body;
};
// To follow one field of the first vector: the score 500 is the bytes 35 30 30, which XOR 01 02 03
// give 34 32 33, hence f4=343233.
const FormVector formVectors[] = {
    {"0102030405060708",
     {"kalle@ek.se", "2", "hemligt", "500", "123456", "198", "CPU INTEL PENTIUM", "3421780262",
      "9"},
     1135941559u,
     4293939139u,
     "f1=6A636F68604662632F7166&f2=2&f3=69676E686C6173&f4=343233&f5=303030303030&f6=303B3B"
     "&f7=425256244C48534D4D2253414B524E5D4C&f8=32363135323E373A3730&f9=38"
     "&fa=303330313C32363D343B&fb=35303A373C353E39323B"},
    // Latin-1, an empty password, and the extremes of both kinds of number.
    {"5A17C3E98B2D064F",
     {"k\xE5lle@ek.se", "2", "", "-2147483648", "0", "-1", "CPU UNKNOWN", "0", "4294967295"},
     1989340536u,
     1171617070u,
     "f1=31F2AF85EE6D63247464A6&f2=2&f3=&f4=7725F2DDBC193E7C6C23FB&f5=6A&f6=7726"
     "&f7=194796C9DE634D0115408D&f8=6A&f9=6E25FADDB21B317D6322&fa=6B2EFBD0B819367A6921"
     "&fb=6B26F4D8BD1C317F6D27"},
};

TEST(SubmissionForm, EncodesTheFixedVectors) {
    for (const FormVector& v : formVectors) {
        FieldKey key = *fieldKeyFromHex(v.key);
        // Checked apart from the body, so that a wrong consistency value can be told from a wrong
        // layout.
        ConsistencyValues values = consistencyValues(v.plain, key);
        EXPECT_EQ(values.first, v.first) << v.plain[0];
        EXPECT_EQ(values.second, v.second) << v.plain[0];
        EXPECT_EQ(encodeSubmissionForm(v.plain, key), v.body);
    }
}

TEST(SubmissionForm, DecodesTheFixedVectors) {
    for (const FormVector& v : formVectors) {
        DecodedForm decoded = decodeSubmissionForm(v.body, *fieldKeyFromHex(v.key));
        // The form is an optional: without this stop, a failed decode would be dereferenced on the
        // next line.
        ASSERT_TRUE(decoded.form) << decoded.problem;
        const SubmissionForm& form = *decoded.form;
        EXPECT_EQ(form.userName, v.plain[0]);
        EXPECT_EQ(form.password, v.plain[2]);
        // Turning the parsed number back into text compares it with the very digits that were
        // sent, down to -2147483648 in the second vector.
        EXPECT_EQ(std::to_string(form.score), v.plain[3]);
        EXPECT_EQ(std::to_string(form.playTime), v.plain[4]);
        EXPECT_EQ(std::to_string(form.speedCount), v.plain[5]);
        EXPECT_EQ(form.processor, v.plain[6]);
        EXPECT_EQ(std::to_string(form.programChecksum), v.plain[7]);
        EXPECT_EQ(std::to_string(form.programSize), v.plain[8]);
        EXPECT_EQ(form.consistencyFirst, v.first);
        EXPECT_EQ(form.consistencySecond, v.second);
        EXPECT_TRUE(form.consistent);
    }
    // A value changed on the way leaves a form whose consistency values do not match.
    std::string body = formVectors[0].body;
    std::string score = "&f4=" + scramble("500", countingKey);
    // Both scores have three digits, so the rest of the body keeps its place. If the field were
    // not found, replace would throw instead of quietly testing an unchanged body.
    body.replace(body.find(score), score.size(), "&f4=" + scramble("900", countingKey));
    DecodedForm altered = decodeSubmissionForm(body, countingKey);
    ASSERT_TRUE(altered.form) << altered.problem;
    EXPECT_EQ(altered.form->score, 900);
    // A mismatch is not a decoding problem: the form still comes back, with the altered score, so
    // a caller has to look at consistent as well.
    EXPECT_FALSE(altered.form->consistent);
}

TEST(SubmissionForm, NumbersOnlyInTheFormsTheGameWrites) {
    struct Case {
        const char* score;
        const char* size;
        const char* problem;  // empty when the body is a form
    };
    // Each number has one accepted spelling, so leading zeros, a plus sign and negative zero are
    // refused. The range ends are tried on both sides: 2147483647 passes and 2147483648 does not,
    // and for the unsigned size 4294967295 passes and 4294967296 does not.
    const Case cases[] = {
        {"0", "0", ""},
        {"-7", "4294967295", ""},
        {"2147483647", "1", ""},
        {"-0", "1", "f4 not signed decimal"},
        {"007", "1", "f4 not signed decimal"},
        {"-07", "1", "f4 not signed decimal"},
        {"+7", "1", "f4 not signed decimal"},
        {"--7", "1", "f4 not signed decimal"},
        {"-", "1", "f4 not signed decimal"},
        {"", "1", "f4 not signed decimal"},
        {"7 ", "1", "f4 not signed decimal"},
        {"0x7", "1", "f4 not signed decimal"},
        {"2147483648", "1", "f4 not signed decimal"},
        {"-2147483649", "1", "f4 not signed decimal"},
        {"7", "-1", "f9 not unsigned decimal"},
        {"7", "01", "f9 not unsigned decimal"},
        {"7", "4294967296", "f9 not unsigned decimal"},
        {"7", "99999999999999999999999", "f9 not unsigned decimal"},
    };
    for (const Case& c : cases) {
        // Starts from a good vector and encodes it anew, so the consistency values fit and only
        // the spelling of a number can cause a refusal.
        FormValues plain = formVectors[0].plain;
        plain[3] = c.score;
        plain[8] = c.size;
        DecodedForm decoded =
            decodeSubmissionForm(encodeSubmissionForm(plain, countingKey), countingKey);
        EXPECT_EQ(decoded.problem, c.problem) << c.score << " " << c.size;
        EXPECT_EQ(decoded.form.has_value(), std::string(c.problem).empty()) << c.score;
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
    // The status is the number that starts the trimmed reply, the version the one that starts the
    // next line with something on it. Text after a number is ignored and numbers too big are held
    // at the 32-bit limits. A readable status with no number after it sets the version to 0;
    // without a status the version is not touched.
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
        // A new record for each case, so that the version starts from 3 and not from the case
        // before.
        HighScoreRecord record;
        parseReply(c.bytes, record);
        EXPECT_EQ(record.status, c.status) << c.name;
        EXPECT_EQ(record.replyVersion, c.version) << c.name;
        EXPECT_EQ(record.replyText, c.text) << c.name;
    }
}

TEST(Reply, TrimRemovesOnlyBlanksTabsAndLineEndsAtTheEnds) {
    // Vertical tabs and form feeds stay, even at the ends, so the trimming is narrower than
    // isspace.
    EXPECT_EQ(trimReply(" \t\r\n1 \v 2\n\r\t "), "1 \v 2");
    EXPECT_EQ(trimReply("\v1\f"), "\v1\f");
    EXPECT_EQ(trimReply("\r\n"), "");
}

// Arbitrary bytes, with a bias towards what a reply is made of.
std::vector<char> randomBytes(std::mt19937& random, std::size_t length) {
    static const char common[] = "0123456789 \t\r\n+-\v";
    std::vector<char> bytes(length);
    for (char& b : bytes) {
        // About half the bytes come from the list, where the - 1 leaves out its terminating zero.
        // The others may have any value, zero included.
        b = random() % 2 ? common[random() % (sizeof common - 1)] : static_cast<char>(random());
    }
    return bytes;
}

TEST(Randomized, ReplyParsingStaysInsideTheReceivedBytes) {
    std::mt19937 random(20240611);
    for (int round = 0; round < 20000; ++round) {
        // Exactly sized, so that any read past the end is caught by the address sanitizer.
        std::vector<char> bytes = randomBytes(random, random() % 600);
        // The view has no terminating zero behind it, so the parser must go by the length alone.
        std::string_view received(bytes.data(), bytes.size());
        HighScoreRecord record;
        parseReply(received, record);
        ASSERT_LE(record.replyText.size(), HighScoreRecord::replyTextLength);
        // Trimming comes before the cut to 255 bytes; blanks at the front must not use up room in
        // the record.
        ASSERT_EQ(record.replyText, trimReply(received).substr(0, 255));
        // Checked in one direction: a status that was read means a number can be found at the
        // start of the untrimmed bytes too.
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
        // Lengths from 0 to 99 go round the eight key bytes up to a dozen times.
        std::vector<char> bytes = randomBytes(random, random() % 100);
        // Built from a range and not from a pointer, so zero bytes inside the value are kept.
        std::string value(bytes.begin(), bytes.end());
        std::string scrambled = scramble(value, key);
        ASSERT_EQ(scrambled.size(), 2 * value.size());
        ASSERT_EQ(scrambled.find_first_not_of("0123456789ABCDEF"), std::string::npos);
        ASSERT_EQ(unscramble(scrambled, key), value);
    }
}

TEST(Randomized, FormsComeBackAndDamagedOnesAreNamed) {
    std::mt19937 random(99);
    for (int round = 0; round < 5000; ++round) {
        FormValues plain = formVectors[0].plain;
        // Lengths from 0 to 69 fall on both sides of the 64 bytes a user name may have.
        std::vector<char> name = randomBytes(random, random() % 70);
        plain[0].assign(name.begin(), name.end());
        // The cast makes the upper half of the random values negative, so both signs are sent.
        plain[3] = std::to_string(static_cast<std::int32_t>(random()));
        std::string body = encodeSubmissionForm(plain, countingKey);
        DecodedForm decoded = decodeSubmissionForm(body, countingKey);
        if (plain[0].size() <= HighScoreRecord::userNameLength) {
            ASSERT_TRUE(decoded.form) << decoded.problem;
            ASSERT_EQ(decoded.form->userName, plain[0]);
            ASSERT_EQ(std::to_string(decoded.form->score), plain[3]);
            ASSERT_TRUE(decoded.form->consistent);
        } else {
            // The encoder takes a name that is too long without complaint; the limit is enforced
            // on decoding.
            ASSERT_EQ(decoded.problem, "f1 longer than 64 bytes");
        }
        // One byte changed: a form or a reason, never both or neither.
        body[random() % body.size()] = static_cast<char>(random());
        decoded = decodeSubmissionForm(body, countingKey);
        ASSERT_NE(decoded.form.has_value(), !decoded.problem.empty()) << body;
    }
}

}  // namespace
}  // namespace tankrusch
