// SPDX-License-Identifier: GPL-3.0-or-later
// The high-score form on the wire, both ways: the game writes it, the portal reads it.
//
// Eleven `key=value` fields in a fixed order joined by `&`: f1 to f9 the plain values
// (user name, game number, password, score, play time, speed count, processor text, program
// checksum, program size), fa and fb the consistency values over them; every value but f2
// scrambled with the field key. The reader accepts exactly what the writer produces (the
// decimal forms without a leading zero or plus sign, the lengths and the processor texts)
// and names what a body that deviates got wrong.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "protocol/scramble.h"

namespace tankrusch {

// The plain values of f1 to f9 in order, numbers as their decimal text.
using FormValues = std::array<std::string, 9>;

// The two consistency values (fa, fb) over the plain values of f1 to f9.
struct ConsistencyValues {
    std::uint32_t first = 0;
    std::uint32_t second = 0;
};
ConsistencyValues consistencyValues(const FormValues& plainValues, const FieldKey& key);

// The body for these values, with their consistency values.
std::string encodeSubmissionForm(const FormValues& plainValues, const FieldKey& key);

// A body as the portal reads it; texts are the game's Latin-1 bytes.
struct SubmissionForm {
    std::string userName;
    std::string password;
    std::int32_t score = 0;  // negative when the game saw its counters tampered with
    std::int32_t playTime = 0;
    std::int32_t speedCount = 0;
    std::string processor;
    std::uint32_t programChecksum = 0;
    std::uint32_t programSize = 0;
    std::uint32_t consistencyFirst = 0;
    std::uint32_t consistencySecond = 0;
    bool consistent = false;  // fa and fb match the other fields
};

struct DecodedForm {
    std::optional<SubmissionForm> form;
    std::string problem;  // why the body is malformed; empty when form is set
};

DecodedForm decodeSubmissionForm(std::string_view body, const FieldKey& key);

}  // namespace tankrusch
