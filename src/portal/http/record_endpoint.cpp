// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/http/record_endpoint.h"

#include "portal/service/network_address.h"
#include "portal/service/text.h"

namespace tankrusch::portal {

namespace {

// What the client measured and read when it made the submission; a record comes with the
// very form of its submission.
bool sameClientFacts(const ScoreFacts& sent, const ScoreFacts& stored) {
    // Account, score and play time are missing here because handle() has already found the entry
    // by them; one differing field is enough to reject the record.
    return sent.speedCount == stored.speedCount && sent.processor == stored.processor &&
           sent.programChecksum == stored.programChecksum &&
           sent.programSize == stored.programSize &&
           sent.consistencyFirst == stored.consistencyFirst &&
           sent.consistencySecond == stored.consistencySecond;
}

}  // namespace

// The status travels in the body, so the game sees HTTP 200 even for a refusal: answer(3, ...)
// with game version 2 sends "3\r\n2\r\n". The note stays out of the body.
SubmissionReply RecordEndpoint::answer(int status, std::string note) const {
    return {
        200,
        std::to_string(status) + "\r\n" + std::to_string(services.settings.gameVersion) + "\r\n",
        std::move(note)};
}

SubmissionReply RecordEndpoint::handle(std::string_view body, const std::string& address) {
    const PortalSettings& settings = services.settings;
    // Comes before parsing and the password hash, so malformed bodies use up the address's budget
    // too.
    if (!services.limits.allow(settings.recordsPerAddress, limitSubject(address))) {
        return {429, "too many records\r\n", "rate limit of the address"};
    }
    // The first separator counts, so the record's own bytes may contain "&fr=" again. In
    // "a=1&fr=xyz" split is 3 and the record starts at 3 + 4 = 7.
    std::size_t split = body.find(recordSeparator);
    if (split == std::string_view::npos) {
        return {400, "malformed record\r\n", "malformed: no record field"};
    }
    DecodedForm parsed = decodeSubmissionForm(body.substr(0, split), settings.fieldKey);
    if (!parsed.form) return {400, "malformed record\r\n", "malformed: " + parsed.problem};
    const SubmissionForm& form = *parsed.form;
    std::string_view record = body.substr(split + std::string_view(recordSeparator).size());

    // Must come before login.result is read: a refused attempt is answered with 429, not as a
    // wrong password.
    GatedLogin gated =
        services.logins.login(latin1ToUtf8(form.userName), latin1ToUtf8(form.password), address);
    if (gated.refused) return {429, "too many records\r\n", "login limit", gated.retryAfter};
    const Login& login = gated.login;
    if (login.result == LoginResult::unknownAccount) return answer(1, "unknown account");
    if (login.result == LoginResult::wrongPassword) return answer(2, "wrong password");
    // Counted once the password is right, so nobody else can use up a player's budget.
    if (!services.limits.allow(settings.recordsPerAccount, std::to_string(login.account.id))) {
        return {429, "too many records\r\n", "rate limit of the account",
                services.limits.secondsLeft(settings.recordsPerAccount)};
    }

    ScoreFacts sent = scoreFacts(form, address);
    std::optional<ScoreEntry> entry =
        services.scores.find(login.account.id, sent.score, sent.playTime);
    // Both failures get the same reply, which doesn't tell the client whether the entry or its
    // facts failed to match.
    if (!entry || !sameClientFacts(sent, entry->facts)) {
        return answer(3, "no such submission");
    }
    std::string note = "record of score " + std::to_string(entry->id);
    // A repeated record returns 0 without another refresh or notify, so a client that lost the
    // first reply can resend.
    switch (services.records.attach(entry->id, login.account.id, record)) {
        case AttachResult::occupied:
            return answer(4, note + ": another record is attached");
        case AttachResult::repeated:
            return answer(0, note + " (repeated)");
        case AttachResult::taken:
            break;
    }
    services.scores.refresh(entry->id);
    services.replaySignal.notify();
    // An oversized record also gets 0; only the note differs. recordBodyLimit leaves room for one:
    // beside a 300-byte form, recordLargest can be exceeded by 4096 - 300 - 4 = 3792 bytes.
    return answer(0, note + (record.size() > recordLargest ? ": too large" : ": queued"));
}

}  // namespace tankrusch::portal
