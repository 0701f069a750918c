// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/http/submission_endpoint.h"

#include "portal/service/text.h"

namespace tankrusch::portal {

// Takes a submission through a row of checks, each of which can end it: the address's limit, the
// form, the login and the account's limit. Only what passes them all is recorded. Outcomes the
// game understands go through answer(), which puts the game's own status in the body: status 2
// with game version 3 reads "2\r\n3\r\n". Refusals carry their meaning in the HTTP status instead.
SubmissionReply SubmissionEndpoint::answer(int status, std::string note) const {
    return {
        200,
        std::to_string(status) + "\r\n" + std::to_string(services.settings.gameVersion) + "\r\n",
        std::move(note)};
}

SubmissionReply SubmissionEndpoint::handle(std::string_view body, const std::string& address) {
    const PortalSettings& settings = services.settings;
    // Every attempt counts against the address, malformed ones too.
    if (!services.limits.allow(settings.submissionsPerAddress, limitSubject(address))) {
        return {429, "too many submissions\r\n", "rate limit of the address",
                services.limits.secondsLeft(settings.submissionsPerAddress)};
    }
    DecodedForm parsed = decodeSubmissionForm(body, settings.fieldKey);
    if (!parsed.form) return {400, "malformed submission\r\n", "malformed: " + parsed.problem};
    const SubmissionForm& form = *parsed.form;

    // The game sends Latin-1; accounts are kept in UTF-8.
    GatedLogin gated =
        services.logins.login(latin1ToUtf8(form.userName), latin1ToUtf8(form.password), address);
    if (gated.refused) {
        return {429, "too many submissions\r\n", "login limit", gated.retryAfter};
    }
    const Login& login = gated.login;
    if (login.result == LoginResult::unknownAccount) return answer(1, "unknown account");
    if (login.result == LoginResult::wrongPassword) return answer(2, "wrong password");
    // Counted only once the password is right: nobody else can use up a player's budget.
    if (!services.limits.allow(settings.submissionsPerAccount, std::to_string(login.account.id))) {
        return {429, "too many submissions\r\n", "rate limit of the account",
                services.limits.secondsLeft(settings.submissionsPerAccount)};
    }

    RecordedScore recorded = services.scores.record(login.account, scoreFacts(form, address), body);
    std::string note = "score " + std::to_string(recorded.id) + " " +
                       scoreStateName(recorded.state) + (recorded.repeated ? " (repeated)" : "");
    if (recorded.state == ScoreState::flagged) {
        // An honest game's score waits only for the record the game sends next: saying
        // "flagged" of every one of them would hide the ones that are.
        std::optional<ScoreEntry> entry = services.scores.find(recorded.id);
        std::string reasons = entry ? entry->flagReasons : "";
        note = "score " + std::to_string(recorded.id) +
               (reasons == reasonNoRecord ? " waiting for its record" : " flagged: " + reasons) +
               (recorded.repeated ? " (repeated)" : "");
    }
    return answer(0, note);
}

}  // namespace tankrusch::portal
