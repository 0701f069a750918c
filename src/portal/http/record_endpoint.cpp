// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/http/record_endpoint.h"

#include "portal/service/network_address.h"
#include "portal/service/text.h"

namespace tankrusch::portal {

// The status travels in the body, so the game sees HTTP 200 even for a refusal: answer(3, ...)
// with game version 2 sends "3\r\n2\r\n". The note stays out of the body.
SubmissionReply RecordEndpoint::answer(int status, std::string note) const {
    return {
        200,
        std::to_string(status) + "\r\n" + std::to_string(services.settings.gameVersion) + "\r\n",
        std::move(note)};
}

SubmissionReply RecordEndpoint::handle(std::string_view body, const std::string& address) {
    std::size_t split = body.find(recordSeparator);
    if (split == std::string_view::npos) return unmatched(body, split, address);
    std::optional<ScoreEntry> entry = services.scores.findSubmission(body.substr(0, split));
    if (!entry) return unmatched(body, split, address);

    // Only the game's own submission has these bytes: whoever sends them knew its password,
    // and its record is never turned away for anybody else's traffic.
    std::string_view record = body.substr(split + std::string_view(recordSeparator).size());
    std::string note = "record of score " + std::to_string(entry->id);
    switch (services.records.attach(entry->id, entry->accountId, record)) {
        case AttachResult::full:
            return answer(4, note + ": the score has its most records");
        case AttachResult::repeated:
            return answer(0, note + " (repeated)");
        case AttachResult::taken:
            break;
    }
    services.scores.refresh(entry->id);
    services.replaySignal.notify();
    return answer(0, note + (record.size() > recordLargest ? ": too large" : ": queued"));
}

SubmissionReply RecordEndpoint::unmatched(std::string_view body, std::size_t split,
                                          const std::string& address) {
    const PortalSettings& settings = services.settings;
    if (!services.limits.allow(settings.recordsPerAddress, limitSubject(address))) {
        return {429, "too many records\r\n", "rate limit of the address",
                services.limits.secondsLeft(settings.recordsPerAddress)};
    }
    if (split == std::string_view::npos) {
        return {400, "malformed record\r\n", "malformed: no record field"};
    }
    DecodedForm parsed = decodeSubmissionForm(body.substr(0, split), settings.fieldKey);
    if (!parsed.form) return {400, "malformed record\r\n", "malformed: " + parsed.problem};
    // Counted by the name the form gives: it costs that player nothing, as the records of
    // their accepted scores are never counted.
    if (!services.limits.allow(settings.recordsPerAccount,
                               foldCase(latin1ToUtf8(parsed.form->userName)))) {
        return {429, "too many records\r\n", "rate limit of the account",
                services.limits.secondsLeft(settings.recordsPerAccount)};
    }
    return answer(3, "no such submission");
}

}  // namespace tankrusch::portal
