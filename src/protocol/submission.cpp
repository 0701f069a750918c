// SPDX-License-Identifier: GPL-3.0-or-later
#include "protocol/submission.h"

#include <algorithm>
#include <limits>

namespace tankrusch {

namespace {

bool isReplyBlank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The white space the C conversions skip.
bool isSpace(char c) {
    return c == ' ' || (c >= '\t' && c <= '\r');
}

std::string missingText(const HttpTransport::LoadResult& result) {
    if (!result.missingLibrary.empty()) return "Kunde inte hitta " + result.missingLibrary;
    return "Kunde inte hitta funktionen " + result.missingFunction + " i " + result.library;
}

std::int32_t negated(std::int32_t value) {
    // Wraps instead of overflowing for the one value that has no negation.
    return static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(value));
}

}  // namespace

std::string_view trimReply(std::string_view reply) {
    while (!reply.empty() && isReplyBlank(reply.front())) reply.remove_prefix(1);
    while (!reply.empty() && isReplyBlank(reply.back())) reply.remove_suffix(1);
    return reply;
}

std::optional<std::int32_t> leadingNumber(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && isSpace(text[i])) ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    if (i >= text.size() || text[i] < '0' || text[i] > '9') return std::nullopt;
    constexpr std::int64_t limit = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t magnitude = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        magnitude = std::min(magnitude * 10 + (text[i] - '0'), limit);
    }
    std::int64_t value = negative ? -magnitude : std::min(magnitude, limit - 1);
    return static_cast<std::int32_t>(value);
}

void parseReply(std::string_view received, HighScoreRecord& record) {
    std::string_view text = trimReply(received);
    record.replyText = std::string(text.substr(0, HighScoreRecord::replyTextLength));
    std::optional<std::int32_t> status = leadingNumber(text);
    // An error page of a server or proxy must not pass for an accepted score, nor set the
    // version.
    if (!status) {
        record.status = statusNoNumber;
        return;
    }
    record.status = *status;
    std::size_t lineEnd = text.find('\n');
    record.replyVersion =
        lineEnd == std::string_view::npos ? 0 : leadingNumber(text.substr(lineEnd + 1)).value_or(0);
}

Submission::Submission(HttpTransport& transport, ClientFacts& facts, PortalEndpoint endpoint,
                       const FieldKey& key, RecordOutbox* outbox)
    : transport(transport), facts(facts), endpoint(std::move(endpoint)), key(key), outbox(outbox) {}

std::int32_t Submission::submit(HighScoreRecord& record) {
    if (!loadLibrary(record)) return -1;
    if (!record.clientFacts) record.clientFacts = measureFacts();
    // A tampered score goes out negated; the record itself takes the sign only once a
    // connection was open.
    HighScoreRecord sent = record;
    if (record.tamperMark) sent.highScore = negated(record.highScore);
    HttpForm form{submissionAgent, submissionHeader, buildBody(sent)};
    HttpOutcome outcome = transport.post(
        {endpoint.scheme, endpoint.host, endpoint.port, submissionPath}, form, replyReadLimit);
    if (outcome.connectionOpened) record.highScore = sent.highScore;
    takeOutcome(outcome, record);
    if (!outcome.connectionOpened) return -1;
    // Without a proper reply the status is a failure code, so only the portal's "0" counts.
    const bool accepted = outcome.responded && record.status == answer::accepted;
    if (accepted && !record.gameRecord.empty()) sendGameRecord(form, record);
    return accepted ? 0 : -2;
}

void Submission::sendGameRecord(const HttpForm& accepted, const HighScoreRecord& record) {
    // The same body again binds the record to the accepted submission: the portal checks the
    // password once more and finds the stored submission by its fields.
    RecordDelivery delivery{
        {endpoint.scheme, endpoint.host, endpoint.port, gameRecordPath},
        {submissionAgent, gameRecordHeader, accepted.body + gameRecordSeparator},
        gameRecordReplyLimit};
    delivery.form.body.append(record.gameRecord.begin(), record.gameRecord.end());
    if (outbox) {
        outbox->send(std::move(delivery));
    } else {
        transport.post(delivery.endpoint, delivery.form, delivery.replyLimit);
    }
}

bool Submission::loadLibrary(HighScoreRecord& record) {
    HttpTransport::LoadResult loaded = transport.load();
    if (loaded.ready()) return true;
    record.status = statusLibraryMissing;
    record.replyText = missingText(loaded);
    return false;
}

void Submission::takeOutcome(const HttpOutcome& outcome, HighScoreRecord& record) {
    if (!outcome.responded) {
        // A failure must never read as the portal's "accepted".
        record.status = outcome.failureCode == 0 ? statusTransportFailure : outcome.failureCode;
        record.replyText = outcome.failureText.substr(0, failureTextLength);
    } else if (outcome.httpStatus < 200 || outcome.httpStatus > 299) {
        // A server or proxy failure, or a redirect: its body is not the portal's answer.
        record.status = statusHttpBase + outcome.httpStatus;
        record.replyText = "HTTP status " + std::to_string(outcome.httpStatus);
    } else {
        parseReply(std::string_view(outcome.body).substr(0, replyReadLimit), record);
    }
}

MeasuredFacts Submission::measureFacts() {
    MeasuredFacts measured;
    measured.speedCount = facts.measureSpeed();
    measured.processor = facts.describeProcessor();
    ProgramFileFacts file = facts.programFileFacts();
    measured.programChecksum = file.checksum;
    measured.programSize = file.size;
    return measured;
}

std::string Submission::buildBody(const HighScoreRecord& record) {
    const MeasuredFacts measured = record.clientFacts ? *record.clientFacts : measureFacts();
    FormValues plain;
    plain[0] = record.userName;
    plain[1] = std::to_string(record.gameNumber);
    plain[2] = record.password;
    plain[3] = std::to_string(record.highScore);
    plain[4] = std::to_string(record.playTime);
    plain[5] = std::to_string(measured.speedCount);
    plain[6] = measured.processor;
    plain[7] = std::to_string(measured.programChecksum);
    plain[8] = std::to_string(measured.programSize);
    return encodeSubmissionForm(plain, key);
}

}  // namespace tankrusch
