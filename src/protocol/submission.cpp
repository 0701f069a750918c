#include "protocol/submission.h"

#include <algorithm>
#include <limits>
#include <memory>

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
    // An error page of a server or proxy must not pass for an accepted score.
    record.status = leadingNumber(text).value_or(statusNoNumber);
    std::size_t lineEnd = text.find('\n');
    record.replyVersion =
        lineEnd == std::string_view::npos ? 0 : leadingNumber(text.substr(lineEnd + 1)).value_or(0);
    record.replyText = std::string(text.substr(0, HighScoreRecord::replyTextLength));
}

ConsistencyValues consistencyValues(const std::array<std::string, 9>& plainValues,
                                    const FieldKey& key) {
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
    keyed.add(std::to_string(values.first));
    values.second = keyed.value();
    return values;
}

Submission::Submission(HttpTransport& transport, ClientFacts& facts, PortalEndpoint endpoint,
                       const FieldKey& key)
    : transport(transport), facts(facts), endpoint(std::move(endpoint)), key(key) {}

std::int32_t Submission::submit(HighScoreRecord& record) {
    if (!openSession(record)) return -1;
    bool accepted = postRecord(record);
    closeSession();
    return accepted ? 0 : -2;
}

bool Submission::openSession(HighScoreRecord& record) {
    HttpTransport::LoadResult loaded = transport.load();
    if (!loaded.ready()) {
        record.status = statusLibraryMissing;
        record.replyText = missingText(loaded);
        return false;
    }
    session = transport.openSession(submissionAgent);
    if (session == 0) {
        takeLastResponse(record);
        return false;
    }
    connection = transport.connect(session, endpoint.scheme, endpoint.host, endpoint.port);
    if (connection == 0) {
        takeLastResponse(record);
        transport.close(session);
        session = 0;
        return false;
    }
    return true;
}

bool Submission::postRecord(HighScoreRecord& record) {
    if (record.tamperMark) record.highScore = negated(record.highScore);
    HttpTransport::Handle request = transport.openRequest(connection, "POST", submissionPath);
    if (request == 0) takeLastResponse(record);
    std::string body = buildBody(record);
    bool sent = transport.send(request, submissionHeader, body);
    if (!sent) takeLastResponse(record);
    // A fresh buffer per submission: a short reply is never parsed with an earlier one's
    // bytes.
    auto work = std::make_unique<char[]>(replyReadLimit + 1);
    std::size_t received = 0;
    if (transport.read(request, work.get(), replyReadLimit, received)) {
        parseReply(std::string_view(work.get(), std::min(received, replyReadLimit)), record);
    } else {
        takeLastResponse(record);
    }
    if (request != 0) transport.close(request);
    // Without a proper reply the status is a failure code, so only the portal's "0" counts.
    return sent && record.status == 0;
}

void Submission::takeLastResponse(HighScoreRecord& record) {
    HttpTransport::LastResponse last = transport.lastResponse();
    // A failure must never read as the portal's "accepted".
    record.status = last.code == 0 ? statusTransportFailure : last.code;
    record.replyText = last.text.substr(0, failureTextLength);
}

void Submission::closeSession() {
    if (connection != 0) transport.close(connection);
    if (session != 0) transport.close(session);
    connection = 0;
    session = 0;
}

std::string Submission::buildBody(const HighScoreRecord& record) {
    std::array<std::string, 9> plain;
    plain[0] = record.userName;
    plain[1] = std::to_string(record.gameNumber);
    plain[2] = record.password;
    plain[3] = std::to_string(record.highScore);
    plain[4] = std::to_string(record.playTime);
    plain[5] = std::to_string(facts.measureSpeed());
    plain[6] = facts.describeProcessor();
    ProgramFileFacts file = facts.programFileFacts();
    plain[7] = std::to_string(file.checksum);
    plain[8] = std::to_string(file.size);
    ConsistencyValues consistency = consistencyValues(plain, key);

    static constexpr const char* keys[] = {"f1", "f2", "f3", "f4", "f5", "f6",
                                           "f7", "f8", "f9", "fa", "fb"};
    std::string body;
    auto addField = [&](std::size_t index, const std::string& value) {
        if (index > 0) body += '&';
        body += keys[index];
        body += '=';
        body += value;
    };
    for (std::size_t i = 0; i < plain.size(); ++i) {
        addField(i, i == 1 ? plain[i] : scramble(plain[i], key));  // the game number is plain
    }
    addField(9, scramble(std::to_string(consistency.first), key));
    addField(10, scramble(std::to_string(consistency.second), key));
    return body;
}

}  // namespace tankrusch
