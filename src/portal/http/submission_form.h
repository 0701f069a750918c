// SPDX-License-Identifier: GPL-3.0-or-later
// The high-score form the game posts to /r0002.asp, read exactly as docs/portal-protocol.md
// describes it: eleven `key=value` fields in a fixed order joined by `&`, every value but
// f2 scrambled with the field key, and the decimal forms and lengths the game writes. A body
// that deviates in anything is malformed and yields only the reason.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "portal/protocol_link.h"
#include "portal/service/score_facts.h"

namespace tankrusch::portal {

struct SubmissionForm {
    std::string userName;  // Latin-1, as the player typed it
    std::string password;  // Latin-1
    ScoreFacts facts;      // all but the address
};

struct ParsedForm {
    std::optional<SubmissionForm> form;
    std::string problem;  // why the body is malformed; empty when form is set
};

ParsedForm parseSubmissionForm(std::string_view body, const FieldKey& key);

// Reverses the scrambling; nothing unless the text is pairs of uppercase hex digits.
std::optional<std::string> unscramble(std::string_view text, const FieldKey& key);

}  // namespace tankrusch::portal
