// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/http/submission_form.h"

#include <array>
#include <cstdint>
#include <limits>

namespace tankrusch::portal {

namespace {

// Reads the form in stages and stops with a reason at the first deviation: the bytes, the split
// into fields, the unscrambling, the lengths and then the values. The position in this array is
// the field's index throughout, so plain[3] is f4 and plain[10] is fb. Wrong consistency values do
// not make a form malformed; they only leave facts.consistent false.
constexpr std::array<std::string_view, 11> fieldKeys = {"f1", "f2", "f3", "f4", "f5", "f6",
                                                        "f7", "f8", "f9", "fa", "fb"};
constexpr std::size_t userNameLongest = HighScoreRecord::userNameLength;
constexpr std::size_t passwordLongest = HighScoreRecord::passwordLength;

// The processor texts the game writes, from its own table (an unknown type number gives
// "CPU UNKNOWN").
bool isProcessorText(const std::string& text) {
    for (std::int32_t type : {386, 486, 586, 4000, 21064, 0}) {
        if (text == processorText(type)) return true;
    }
    return false;
}

// Lowercase digits give -1 like any other character, so a byte has only one accepted spelling.
int upperHexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// "0" or digits without a leading zero, optionally after a minus sign when signed; within
// [lowest, highest].
std::optional<long long> decimal(std::string_view text, bool allowSign, long long lowest,
                                 long long highest) {
    bool negative = allowSign && !text.empty() && text.front() == '-';
    if (negative) text.remove_prefix(1);
    // Ten digits are enough for both 32-bit ranges and keep the sum below far inside long long.
    // "-", "-0" and "007" all end here, while "4294967296" passes and fails only at the range
    // check.
    if (text.empty() || text.size() > 10 ||
        (text.front() == '0' && (text.size() > 1 || negative))) {
        return std::nullopt;
    }
    long long value = 0;
    for (char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    // Negated in long long, so that "-2147483648" works although 2147483648 does not fit in 32
    // signed bits.
    if (negative) value = -value;
    if (value < lowest || value > highest) return std::nullopt;
    return value;
}

std::optional<std::int32_t> signedValue(std::string_view text) {
    auto value = decimal(text, true, std::numeric_limits<std::int32_t>::min(),
                         std::numeric_limits<std::int32_t>::max());
    if (!value) return std::nullopt;
    return static_cast<std::int32_t>(*value);
}

std::optional<std::uint32_t> unsignedValue(std::string_view text) {
    auto value = decimal(text, false, 0, std::numeric_limits<std::uint32_t>::max());
    if (!value) return std::nullopt;
    return static_cast<std::uint32_t>(*value);
}

ParsedForm malformed(std::string problem) {
    return {std::nullopt, std::move(problem)};
}

}  // namespace

// Each pair of digits is one byte, XORed with the key byte at the same position, the key starting
// over when it runs out. "1F" against a key byte of 0x0A gives 0x15. Empty text gives an empty
// string, not a failure.
std::optional<std::string> unscramble(std::string_view text, const FieldKey& key) {
    if (text.size() % 2 != 0) return std::nullopt;
    std::string plain;
    plain.reserve(text.size() / 2);
    for (std::size_t i = 0; i < text.size(); i += 2) {
        int high = upperHexValue(text[i]);
        int low = upperHexValue(text[i + 1]);
        if (high < 0 || low < 0) return std::nullopt;
        plain += static_cast<char>((high * 16 + low) ^ key[(i / 2) % key.size()]);
    }
    return plain;
}

ParsedForm parseSubmissionForm(std::string_view body, const FieldKey& key) {
    for (char c : body) {
        // Works whether char is signed or not: a byte from 0x80 up is either negative and fails
        // the first test or too large and fails the second. Spaces and line breaks are refused
        // too.
        if (c < 0x21 || c > 0x7E) return malformed("body not plain ASCII");
    }
    std::array<std::string, 11> raw;
    std::size_t field = 0;
    std::size_t at = 0;
    while (true) {
        std::size_t end = body.find('&', at);
        std::string_view pair = body.substr(at, end == std::string_view::npos ? end : end - at);
        // Has to come before fieldKeys and raw are indexed. A '&' after the last field also ends
        // here, as it opens a twelfth.
        if (field == fieldKeys.size()) return malformed("more than eleven fields");
        std::string_view name = fieldKeys[field];
        // The length is tested before pair[name.size()] is read. "f1=" passes with an empty value,
        // "f1" alone does not.
        if (pair.substr(0, name.size()) != name || pair.size() <= name.size() ||
            pair[name.size()] != '=') {
            return malformed("field " + std::to_string(field + 1) + " is not " + std::string(name));
        }
        raw[field++] = std::string(pair.substr(name.size() + 1));
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    if (field != fieldKeys.size()) return malformed("fewer than eleven fields");
    if (raw[1] != "2") return malformed("f2 is not the game number 2");

    std::array<std::string, 11> plain;
    // f2 is sent unscrambled and is copied as it is, because the consistency values below cover it
    // too.
    plain[1] = raw[1];
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (i == 1) continue;
        std::optional<std::string> value = unscramble(raw[i], key);
        if (!value) return malformed(std::string(fieldKeys[i]) + " is not scrambled hex");
        plain[i] = std::move(*value);
    }
    // The limits apply to the unscrambled bytes, so 64 bytes are 128 digits in the body.
    if (plain[0].size() > userNameLongest) return malformed("f1 longer than 64 bytes");
    if (plain[2].size() > passwordLongest) return malformed("f3 longer than 16 bytes");

    SubmissionForm form;
    form.userName = plain[0];
    form.password = plain[2];
    ScoreFacts& facts = form.facts;
    auto score = signedValue(plain[3]);
    auto playTime = signedValue(plain[4]);
    auto speed = signedValue(plain[5]);
    if (!score || !playTime || !speed) return malformed("f4 to f6 not signed decimal");
    facts.score = *score;
    facts.playTime = *playTime;
    facts.speedCount = *speed;
    if (!isProcessorText(plain[6])) return malformed("f7 not a processor text");
    facts.processor = plain[6];
    auto checksum = unsignedValue(plain[7]);
    auto size = unsignedValue(plain[8]);
    auto first = unsignedValue(plain[9]);
    auto second = unsignedValue(plain[10]);
    if (!checksum || !size || !first || !second) return malformed("f8 to fb not unsigned decimal");
    facts.programChecksum = *checksum;
    facts.programSize = *size;
    facts.consistencyFirst = *first;
    facts.consistencySecond = *second;

    // The values are computed over f1 to f9 in plain form; fa and fb carry the game's own results
    // and are what they are compared with.
    std::array<std::string, 9> signedPart;
    for (std::size_t i = 0; i < signedPart.size(); ++i) signedPart[i] = plain[i];
    ConsistencyValues expected = consistencyValues(signedPart, key);
    facts.consistent = expected.first == *first && expected.second == *second;
    return {std::move(form), {}};
}

}  // namespace tankrusch::portal
