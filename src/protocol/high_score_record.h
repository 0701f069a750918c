// SPDX-License-Identifier: GPL-3.0-or-later
// HighScoreRecord: everything one high-score submission sends and what it brought back.
//
// The run state holds the one record of a run. The registration dialog fills the
// account, the score and its facts before every submission; the submission writes status,
// replyText and (only when a reply was read) replyVersion. Texts are Latin-1 bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace tankrusch {

// The portal's answers, the reply's leading number; every other status is a failure code.
namespace answer {
inline constexpr std::int32_t accepted = 0;
inline constexpr std::int32_t unknownUser = 1;    // no account of that name
inline constexpr std::int32_t wrongPassword = 2;  // the account exists, the password differs
}  // namespace answer

// The client facts a submission sends (f6 to f9), as measured for one best score.
struct MeasuredFacts {
    std::int32_t speedCount = 0;
    std::string processor;
    std::uint32_t programChecksum = 0;
    std::uint32_t programSize = 0;
};

struct HighScoreRecord {
    static constexpr std::size_t userNameLength = 64;
    static constexpr std::size_t passwordLength = 16;
    static constexpr std::size_t replyTextLength = 255;

    std::string userName;         // the portal account (an e-mail address), up to 64 characters
    std::int32_t gameNumber = 2;  // this game's number at the portal
    std::string password;         // up to 16 characters; kept in memory only, never written out
    std::int32_t highScore = 0;   // negated in place by a submission when tamperMark is set
    std::int32_t playTime = 0;    // milliseconds of game time when the best score was reached
    bool tamperMark = false;
    // The record of the game that reached highScore (encodeGameRecord), sent in one more
    // request once the submission is accepted; empty when there is none.
    std::vector<std::uint8_t> gameRecord;
    // Measured at the first submission of a best score and kept for its retries, so that a
    // retry sends the very same body and the portal's repeated answer and the game record
    // bound to it match; the main loop clears them when a new best score is reached.
    std::optional<MeasuredFacts> clientFacts;
    std::int32_t status = 0;        // the reply's leading number, or a non-zero failure code
    std::string replyText;          // the trimmed reply or the description of a failure
    std::int32_t replyVersion = 3;  // the reply's second line; unchanged when no reply came
};

}  // namespace tankrusch
