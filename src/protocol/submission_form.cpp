// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/submission_form.h"

#include <charconv>
#include <type_traits>

#include "base/crc32.h"
#include "protocol/client_facts.h"
#include "protocol/high_score_record.h"

namespace tankrusch {

namespace {

// Writes the high-score form and reads it back with the same key. The encoder takes nine plain
// values, adds two check values from consistencyValues, scrambles all but the second field and
// joins them in the order of fieldNames. The decoder undoes these steps and stops at the first
// deviation with a text that names it. It then recomputes the check values from the texts it read;
// a mismatch only leaves `consistent` false, and the form is still returned.
constexpr std::array<std::string_view, 11> fieldNames = {"f1", "f2", "f3", "f4", "f5", "f6",
                                                         "f7", "f8", "f9", "fa", "fb"};
constexpr std::size_t gameNumberField = 1;
constexpr std::string_view gameNumber = "2";

// The processor texts the game writes, from its own table (an unknown type number gives
// "CPU UNKNOWN").
bool isProcessorText(const std::string& text) {
    // The decoder refuses a processor text that no type in this list yields, so the list must keep
    // up with processorText.
    for (std::int32_t type : {386, 486, 586, 4000, 21064, 0}) {
        if (text == processorText(type)) return true;
    }
    return false;
}

// The decimal text the game writes for a number: "0", or digits without a leading zero,
// after a minus sign for a signed type ("-0", "+1" and "01" are never written).
template <typename Number>
std::optional<Number> decimal(std::string_view text) {
    std::string_view digits = text;
    if (std::is_signed_v<Number> && digits.starts_with('-')) digits.remove_prefix(1);
    if (digits.empty() || digits.front() < '0' || digits.front() > '9') return std::nullopt;
    // With the sign removed, "-0" leaves "0" in digits, but text is still "-0", so it is refused
    // just like "01".
    if (digits.front() == '0' && text != "0") return std::nullopt;
    Number value{};
    const char* end = text.data() + text.size();
    auto [stop, error] = std::from_chars(text.data(), end, value);
    // Too large a number gives an error, and trailing characters leave stop short of end:
    // "2147483648" fails as a signed 32-bit number, "12x" stops at the x.
    if (error != std::errc() || stop != end) return std::nullopt;
    return value;
}

DecodedForm malformed(std::string problem) {
    return {std::nullopt, std::move(problem)};
}

std::string fieldName(std::size_t index) {
    return std::string(fieldNames[index]);
}

}  // namespace

// The newline after each value keeps the borders in the checksum: "ab", "c" and "a", "bc" feed
// different bytes. Writer and reader both depend on this byte order.
ConsistencyValues consistencyValues(const FormValues& plainValues, const FieldKey& key) {
    Crc32 all;
    for (const std::string& value : plainValues) {
        all.add(value);
        all.add("\n");
    }
    ConsistencyValues values;
    values.first = all.value();
    Crc32 keyed;
    keyed.add(key);
    // The score (f4), the play time (f5) and the speed count (f6) tied to the key.
    for (int field : {3, 4, 5}) {
        keyed.add(plainValues[field]);
        keyed.add("\n");
    }
    // Feeding in the first value makes the second depend on all nine fields, not just these three.
    keyed.add(std::to_string(values.first));
    values.second = keyed.value();
    return values;
}

std::string encodeSubmissionForm(const FormValues& plainValues, const FieldKey& key) {
    ConsistencyValues consistency = consistencyValues(plainValues, key);
    std::array<std::string, 11> values;
    for (std::size_t i = 0; i < plainValues.size(); ++i) {
        // f2 goes out as given, because the decoder compares it with the game number before any
        // unscrambling.
        values[i] = i == gameNumberField ? plainValues[i] : scramble(plainValues[i], key);
    }
    values[9] = scramble(std::to_string(consistency.first), key);
    values[10] = scramble(std::to_string(consistency.second), key);
    std::string body;
    for (std::size_t i = 0; i < values.size(); ++i) {
        if (i > 0) body += '&';
        body += fieldNames[i];
        body += '=';
        body += values[i];
    }
    return body;
}

DecodedForm decodeSubmissionForm(std::string_view body, const FieldKey& key) {
    for (char c : body) {
        // Where char is signed, bytes from 0x80 up are negative and fail the first test; otherwise
        // the second catches them.
        if (c < 0x21 || c > 0x7E) return malformed("body not plain ASCII");
    }
    std::array<std::string_view, 11> raw;
    std::size_t field = 0;
    std::size_t at = 0;
    while (true) {
        std::size_t end = body.find('&', at);
        std::string_view pair = body.substr(at, end == std::string_view::npos ? end : end - at);
        // Tested before fieldNames is indexed, so a twelfth pair cannot read past the array; a
        // trailing & after fb counts as such a pair.
        if (field == fieldNames.size()) return malformed("more than eleven fields");
        std::string_view name = fieldNames[field];
        // The size test keeps the look at the = sign in range. "f1=" passes with an empty value,
        // while an empty body fails here as field 1.
        if (!pair.starts_with(name) || pair.size() <= name.size() || pair[name.size()] != '=') {
            return malformed("field " + std::to_string(field + 1) + " is not " + fieldName(field));
        }
        raw[field++] = pair.substr(name.size() + 1);
        if (end == std::string_view::npos) break;
        at = end + 1;
    }
    if (field != fieldNames.size()) return malformed("fewer than eleven fields");
    if (raw[gameNumberField] != gameNumber) return malformed("f2 not the game number 2");

    std::array<std::string, 11> plain;
    plain[gameNumberField] = raw[gameNumberField];
    for (std::size_t i = 0; i < raw.size(); ++i) {
        if (i == gameNumberField) continue;
        std::optional<std::string> value = unscramble(raw[i], key);
        if (!value) return malformed(fieldName(i) + " not scrambled hex");
        plain[i] = std::move(*value);
    }
    if (plain[0].size() > HighScoreRecord::userNameLength) {
        return malformed("f1 longer than 64 bytes");
    }
    if (plain[2].size() > HighScoreRecord::passwordLength) {
        return malformed("f3 longer than 16 bytes");
    }

    SubmissionForm form;
    form.userName = plain[0];
    form.password = plain[2];
    // Must stay in the order of f4 to f6, which are read from indexes 3 to 5 of plain.
    std::int32_t* signedFields[] = {&form.score, &form.playTime, &form.speedCount};
    for (std::size_t i = 0; i < 3; ++i) {
        auto value = decimal<std::int32_t>(plain[3 + i]);
        if (!value) return malformed(fieldName(3 + i) + " not signed decimal");
        *signedFields[i] = *value;
    }
    if (!isProcessorText(plain[6])) return malformed("f7 not a processor text");
    form.processor = plain[6];
    std::uint32_t* unsignedFields[] = {&form.programChecksum, &form.programSize,
                                       &form.consistencyFirst, &form.consistencySecond};
    for (std::size_t i = 0; i < 4; ++i) {
        auto value = decimal<std::uint32_t>(plain[7 + i]);
        if (!value) return malformed(fieldName(7 + i) + " not unsigned decimal");
        *unsignedFields[i] = *value;
    }

    // Only f1 to f9 go in, as their decoded texts; fa and fb are what the result is compared with.
    FormValues signedPart;
    for (std::size_t i = 0; i < signedPart.size(); ++i) signedPart[i] = plain[i];
    ConsistencyValues expected = consistencyValues(signedPart, key);
    form.consistent =
        expected.first == form.consistencyFirst && expected.second == form.consistencySecond;
    return {std::move(form), {}};
}

}  // namespace tankrusch
