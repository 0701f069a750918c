// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/http/submission_endpoint.h"

#include "portal/service/text.h"

namespace tankrusch::portal {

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
        return {429, "too many submissions\r\n", "rate limit of the address"};
    }
    DecodedForm parsed = decodeSubmissionForm(body, settings.fieldKey);
    if (!parsed.form) return {400, "malformed submission\r\n", "malformed: " + parsed.problem};
    const SubmissionForm& form = *parsed.form;

    // The game sends Latin-1; accounts are kept in UTF-8.
    std::string email = latin1ToUtf8(form.userName);
    if (!services.limits.allow(settings.submissionsPerAccount, foldCase(email))) {
        return {429, "too many submissions\r\n", "rate limit of the account"};
    }
    Login login = services.accounts.login(email, latin1ToUtf8(form.password));
    if (login.result == LoginResult::unknownAccount) return answer(1, "unknown account");
    if (login.result == LoginResult::wrongPassword) return answer(2, "wrong password");

    RecordedScore recorded = services.scores.record(login.account, scoreFacts(form, address));
    std::string note = "score " + std::to_string(recorded.id) + " " +
                       scoreStateName(recorded.state) + (recorded.repeated ? " (repeated)" : "");
    return answer(0, note);
}

}  // namespace tankrusch::portal
