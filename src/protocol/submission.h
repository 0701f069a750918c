// SPDX-License-Identifier: GPL-3.0-or-later
// Submission: one high-score submission as an HTTP POST of a scrambled form to the portal,
// and the parsing of the portal's short text reply into the record.
//
// The form is written by encodeSubmissionForm (protocol/submission_form.h). Only a 2xx
// response is the portal's answer: its first line is the status (0 accepted, 1 and 2 send the
// player to portal pages), its second line the newest game version. A submission that does not get
// a proper reply never leaves status 0 and leaves replyVersion as it was: failures have codes of
// their own.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/http_transport.h"
#include "protocol/client_facts.h"
#include "protocol/record_outbox.h"
#include "protocol/scramble.h"
#include "protocol/submission_form.h"
#include "protocol/submitter.h"

namespace tankrusch {

inline constexpr char submissionAgent[] = "ZureVazu";
inline constexpr char submissionPath[] = "/r0002.asp";
inline constexpr char submissionHeader[] = "Content-Type: application/x-www-form-urlencoded";
// The record of an accepted submission goes to its own endpoint: the submission's body as it
// was sent, the separator, then the record's bytes as they are.
inline constexpr char gameRecordPath[] = "/r0002-record";
inline constexpr char gameRecordHeader[] = "Content-Type: application/octet-stream";
inline constexpr char gameRecordSeparator[] = "&fr=";
// Of the record request's answer only this much is read; nothing acts on it.
inline constexpr std::size_t gameRecordReplyLimit = 64;
// At most this much of the reply body is read, in one read.
inline constexpr std::size_t replyReadLimit = 16383;
// The longest failure description kept from the HTTP library.
inline constexpr std::size_t failureTextLength = 127;

// Status values of our own; the portal's are 0 and above.
inline constexpr std::int32_t statusLibraryMissing = -1;
inline constexpr std::int32_t statusTransportFailure = -2;  // a failure that came with no code
inline constexpr std::int32_t statusNoNumber = -3;  // a reply that does not begin with a number
// A response with an HTTP status outside 200-299 (an error, a redirect) gets this plus its
// status code.
inline constexpr std::int32_t statusHttpBase = 20000;

struct PortalEndpoint {
    std::string scheme = "http";
    std::string host;
    int port = 80;
};

// The reply without blanks, tabs, CRs and LFs at either end.
std::string_view trimReply(std::string_view reply);
// The number at the start of text as the C decimal conversion reads it (white space, an
// optional sign, digits), saturated to 32 bits; nothing when there are no digits.
std::optional<std::int32_t> leadingNumber(std::string_view text);
// Sets status, replyVersion and replyText from the bytes of one read of the reply. A reply
// that does not begin with a number is not the portal's: its status is statusNoNumber and
// replyVersion stays as it was.
void parseReply(std::string_view received, HighScoreRecord& record);

class Submission final : public Submitter {
  public:
    // With an outbox, the record of an accepted score goes there to be delivered; without
    // one it is posted once, right after the acceptance (tools and tests that need no more).
    Submission(HttpTransport& transport, ClientFacts& facts, PortalEndpoint endpoint,
               const FieldKey& key, RecordOutbox* outbox = nullptr);

    std::int32_t submit(HighScoreRecord& record) override;

    // The form body, with the record's client facts, or ones measured on the way when it
    // has none. submit() measures them into the record first, so its retries send the same.
    std::string buildBody(const HighScoreRecord& record);
    MeasuredFacts measureFacts();

  private:
    bool loadLibrary(HighScoreRecord& record);
    // Hands on the record bound to the submission that was just accepted; whatever comes of
    // it changes nothing in the record.
    void sendGameRecord(const HttpForm& accepted, const HighScoreRecord& record);
    void takeOutcome(const HttpOutcome& outcome, HighScoreRecord& record);

    HttpTransport& transport;
    ClientFacts& facts;
    PortalEndpoint endpoint;
    FieldKey key;
    RecordOutbox* outbox;
};

}  // namespace tankrusch
