// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/web/admin_competitions.h"

#include <charconv>

#include "portal/web/dates.h"
#include "portal/web/form_fields.h"

namespace tankrusch::portal::web {

namespace {

// What the form's fields say a competition should be; `problem` says what is wrong.
struct CompetitionForm {
    // Holds what echo() returns for the field, and is filled even when `problem` is set.
    std::string name;
    // Stays 0, as endsAt does, while `problem` is set: readForm() copies the times and the number
    // of winners once its checks have passed, so callers test `problem` before they use them.
    long long startsAt = 0;
    long long endsAt = 0;
    int winners = defaultWinners;
    std::string problem;
};

// Checks in a fixed order: the name, whether both times can be read, the end after the start, the
// number of winners. The first check that fails sets `problem`, and later ones are not reported.
// create() and change() share this, so a new competition and an edited one meet the same rules.
CompetitionForm readForm(const HttpRequest& request) {
    CompetitionForm form;
    form.name = echo(field(request, "name"));
    std::optional<long long> start = parseFormMinute(field(request, "start"));
    std::optional<long long> end = parseFormMinute(field(request, "end"));
    std::string count = field(request, "winners");
    int winners = 0;
    // from_chars() skips no leading space and stops at the first character it cannot use, so `at`
    // has to reach the end of the text. "3" passes; "3x" leaves `at` on the x, an empty field
    // gives an error, and a number too large for an int gives result_out_of_range. All three end
    // in the message about the range.
    auto [at, error] = std::from_chars(count.data(), count.data() + count.size(), winners);
    if (form.name.empty()) {
        form.problem = "Ge tävlingen ett namn.";
    } else if (!start || !end) {
        form.problem = "Skriv början och slutet som 2027-01-31 18:00 (UTC).";
    } else if (*end <= *start) {
        // Equal times are refused as well: a period from 18:00 to 18:00 would hold no moment,
        // since the end itself is not part of it.
        form.problem = "Tävlingen måste sluta efter att den har börjat.";
    } else if (error != std::errc() || at != count.data() + count.size() || winners < 1 ||
               winners > winnersLargest) {
        form.problem =
            "Antalet vinnare ska vara från 1 till " + std::to_string(winnersLargest) + ".";
    } else {
        form.startsAt = *start;
        form.endsAt = *end;
        form.winners = winners;
    }
    return form;
}

std::string periodText(const Competition& competition) {
    return minuteTime(competition.startsAt) + " – " + minuteTime(competition.endsAt) + " UTC";
}

// The first test that matches decides, and closedAt comes first so that a closed competition is
// not described by its period. The start belongs to the period and the end does not: from 1000 to
// 2000, `now` at 1000 gives "Pågår" and at 2000 "Slut".
std::string stateText(const Competition& competition, long long now) {
    if (competition.closedAt) return "Stängd " + minuteTime(*competition.closedAt);
    if (now < competition.startsAt) return "Planerad";
    if (now < competition.endsAt) return "Pågår";
    return "Slut, vinnarna är inte fastställda";
}

}  // namespace

// The struct of references is copied, not the services behind it: they and the writer must outlive
// this object. In the initialisers the name in parentheses is the parameter, the one before them
// the member.
AdminCompetitions::AdminCompetitions(AdminCompetitionsServices services, const AdminWriter& writer)
    : services(services), writer(writer) {}

// Answers 400 under the heading "Inte ändrat" with a way back. It writes the whole answer, so
// callers return at once. `text` is a view, and the string behind it has to live until the call
// returns.
void AdminCompetitions::refuse(const HttpRequest& request, HttpResponse& response,
                               const Account& op, std::string_view text,
                               const std::string& back) const {
    writer.done(request, response, op, "Inte ändrat", text, back, 400);
}

// An id that cannot be read and an id without a competition end in the same 404. When the result
// is empty the response is already written, so a caller must return without touching it.
std::optional<Competition> AdminCompetitions::named(const HttpRequest& request,
                                                    HttpResponse& response,
                                                    const Account& op) const {
    std::optional<long long> id = idParam(request, "id");
    std::optional<Competition> competition = id ? services.competitions.find(*id) : std::nullopt;
    if (!competition) {
        writer.done(request, response, op, "Tävlingen finns inte", "Det finns ingen sådan tävling.",
                    "/admin/tavlingar", 404);
    }
    return competition;
}

void AdminCompetitions::list(const HttpRequest& request, HttpResponse& response,
                             const Account& op) const {
    ctemplate::TemplateDictionary page("admin_competitions");
    // Read once, so that the rows' states and the proposed start rest on the same moment.
    long long now = services.clock.now();
    for (const Competition& competition : services.competitions.list()) {
        auto* row = page.AddSectionDictionary("COMPETITION");
        row->SetValue("ID", std::to_string(competition.id));
        row->SetValue("NAME", competition.name);
        row->SetValue("PERIOD", periodText(competition));
        row->SetValue("WINNERS", std::to_string(competition.winners));
        row->SetValue("STATE", stateText(competition, now));
    }
    // A new competition is proposed from the next full hour, for four weeks.
    long long hour = (now / 3600 + 1) * 3600;
    // The division drops the started hour and the 1 adds a full one: at 7300 the start becomes
    // 10800, and at exactly 7200 also 10800, so it lies after `now`. The end is 28 * 86400 =
    // 2419200 seconds later.
    page.SetValue("START", formMinute(hour));
    page.SetValue("END", formMinute(hour + 28 * 86400));
    // The rows set WINNERS too. Inside a COMPETITION section the row's own value hides this one,
    // which serves the rest of the page.
    page.SetValue("WINNERS", std::to_string(defaultWinners));
    writer.write(request, response, op, "admin_competitions.tpl", "Tävlingar", page);
}

// Validates before it calls the service, and the service can still turn the values down by giving
// no id. Both refusals lead back to the list, as there is no competition page to return to.
void AdminCompetitions::create(const HttpRequest& request, HttpResponse& response,
                               const Account& op) const {
    CompetitionForm form = readForm(request);
    if (!form.problem.empty())
        return refuse(request, response, op, form.problem, "/admin/tavlingar");
    std::optional<long long> id =
        services.competitions.create(form.name, form.startsAt, form.endsAt, form.winners);
    if (!id)
        return refuse(request, response, op, "Tävlingen kunde inte skapas.", "/admin/tavlingar");
    // Written after the service has given an id, so a refused attempt leaves no entry in the log
    // and the entry can name the new competition.
    services.audit.add(op, "skapade tävling", "tävling " + std::to_string(*id),
                       form.name + ", " + minuteTime(form.startsAt) + " – " +
                           minuteTime(form.endsAt) + ", " + std::to_string(form.winners) +
                           " vinnare");
    writer.done(request, response, op, "Tävlingen är skapad", form.name + " är skapad.",
                "/admin/tavling?id=" + std::to_string(*id));
}

// Fills the same page for a planned, running, ended or closed competition; `now` and closedAt
// decide which sections appear. `now` is read once, so the state text and the sections cannot
// disagree about whether the end has passed.
void AdminCompetitions::show(const HttpRequest& request, HttpResponse& response,
                             const Account& op) const {
    std::optional<Competition> competition = named(request, response, op);
    if (!competition) return;
    long long now = services.clock.now();
    ctemplate::TemplateDictionary page("admin_competition");
    page.SetValue("ID", std::to_string(competition->id));
    page.SetValue("NAME", competition->name);
    page.SetValue("PERIOD", periodText(*competition));
    page.SetValue("STATE", stateText(*competition, now));
    page.SetValue("START", formMinute(competition->startsAt));
    page.SetValue("END", formMinute(competition->endsAt));
    page.SetValue("WINNERS", std::to_string(competition->winners));
    bool ended = now >= competition->endsAt || competition->closedAt;
    // Once it has ended, only the name may change: the fields say so themselves.
    if (ended) page.ShowSection("FIXED");
    // Asked for whatever the state is, so an open competition shows its standing so far. closedAt
    // alone decides whether the heading calls these winners final or preliminary.
    std::vector<Winner> winners = services.results.winners(*competition);
    page.SetValue("WINNERS_HEADING", competition->closedAt ? "Vinnarna" : "Preliminära vinnare");
    for (const Winner& winner : winners) {
        auto* row = page.AddSectionDictionary("WINNER");
        row->SetValue("RANK", std::to_string(winner.rank));
        row->SetValue("NAME", winner.displayName);
        row->SetValue("EMAIL", winner.email);
        row->SetValue("SCORE", std::to_string(winner.score));
        row->SetValue("REFERRER", winner.referrer);
    }
    if (winners.empty()) page.ShowSection("NO_WINNERS");
    // Exactly one of the three sections is shown, and closedAt is tested first so that a closed
    // competition is not offered for closing again. RUNNING also covers a competition that has not
    // started yet, as it only means that the end lies ahead.
    if (competition->closedAt) {
        page.ShowSection("CLOSED");
    } else if (now >= competition->endsAt) {
        page.ShowSection("CLOSABLE");
    } else {
        page.SetValueAndShowSection("ENDS", minuteTime(competition->endsAt), "RUNNING");
    }
    writer.write(request, response, op, "admin_competition.tpl", competition->name, page);
}

// Reads the whole form even if just the name is new, so the times and the number of winners must
// be posted and valid as well. Refusals lead back to the competition's own page.
void AdminCompetitions::change(const HttpRequest& request, HttpResponse& response,
                               const Account& op) const {
    std::optional<Competition> competition = named(request, response, op);
    if (!competition) return;
    std::string back = "/admin/tavling?id=" + std::to_string(competition->id);
    CompetitionForm form = readForm(request);
    if (!form.problem.empty()) return refuse(request, response, op, form.problem, back);
    // The form shows times to the minute: a time it left as shown keeps its seconds.
    auto kept = [](long long typed, long long stored) {
        // With 125 stored, the form shows the minute at 120: a typed 120 gives 125 back, while a
        // typed 180 is taken as it is. Without this, saving a new name alone would move the period
        // by up to 59 seconds.
        return typed == stored - stored % 60 ? stored : typed;
    };
    form.startsAt = kept(form.startsAt, competition->startsAt);
    form.endsAt = kept(form.endsAt, competition->endsAt);
    // Only `changed` leaves the switch; the other cases return. Whatever passes it is logged and
    // answered as saved, so a new CompetitionChange value needs a case here.
    switch (services.competitions.change(competition->id, form.name, form.startsAt, form.endsAt,
                                         form.winners)) {
        case CompetitionChange::changed:
            break;
        case CompetitionChange::ended:
            return refuse(request, response, op,
                          "Tävlingen är slut: bara namnet kan ändras, inte perioden eller "
                          "antalet vinnare.",
                          back);
        case CompetitionChange::badPeriod:
            return refuse(request, response, op,
                          "Tävlingen måste sluta efter att den har börjat, och i framtiden.", back);
        case CompetitionChange::unknown:
        case CompetitionChange::badName:
        case CompetitionChange::badWinners:
            return refuse(request, response, op, "Tävlingen kunde inte ändras.", back);
    }
    services.audit.add(op, "ändrade tävling", "tävling " + std::to_string(competition->id),
                       form.name + ", " + minuteTime(form.startsAt) + " – " +
                           minuteTime(form.endsAt) + ", " + std::to_string(form.winners) +
                           " vinnare");
    writer.done(request, response, op, "Tävlingen är ändrad", form.name + " är sparad.", back);
}

// Settles the winners, writes their mails and then logs the closing. An outcome other than
// notEnded and unknown goes on to the mails, even if this call was not the one that closed the
// competition; that is how closing again retries mails that could not be written.
void AdminCompetitions::close(const HttpRequest& request, HttpResponse& response,
                              const Account& op) const {
    std::optional<Competition> competition = named(request, response, op);
    if (!competition) return;
    std::string back = "/admin/tavling?id=" + std::to_string(competition->id);
    Closing closing = services.results.close(competition->id);
    if (closing.outcome == CloseOutcome::notEnded) {
        return refuse(request, response, op,
                      "Tävlingen pågår till " + minuteTime(competition->endsAt) +
                          " UTC. Den kan stängas efter det.",
                      back);
    }
    // The competition was found above, but the service looks it up by id itself and may give none
    // back. The test also guards the dereferences below.
    if (closing.outcome == CloseOutcome::unknown || !closing.competition) {
        return refuse(request, response, op, "Tävlingen finns inte.", "/admin/tavlingar");
    }
    // Uses the competition that close() gave back, because the copy read at the top dates from
    // before the closing.
    std::vector<Winner> winners = services.results.winners(*closing.competition);
    PrizeMailReport mails = services.prizeMails.send(*closing.competition, winners);
    // A repeated closing sends mails but adds no second entry to the log.
    if (closing.outcome == CloseOutcome::closed) {
        services.audit.add(op, "stängde tävling", "tävling " + std::to_string(competition->id),
                           std::to_string(winners.size()) + " vinnare");
    }
    writer.done(
        request, response, op, "Tävlingen är stängd",
        "Vinnarna är fastställda. " + std::to_string(mails.sent) +
            " mail om priserna ligger i utkorgen och skickas nu" +
            (mails.failed > 0 ? "; " + std::to_string(mails.failed) +
                                    " kunde inte skrivas, stäng igen för att försöka på nytt."
                              : "."),
        back);
}

// Demands a reason before anything is changed, since it goes both to the service and into the log.
void AdminCompetitions::reopen(const HttpRequest& request, HttpResponse& response,
                               const Account& op) const {
    std::optional<Competition> competition = named(request, response, op);
    if (!competition) return;
    std::string back = "/admin/tavling?id=" + std::to_string(competition->id);
    std::string reason = echo(field(request, "reason"));
    if (reason.empty())
        return refuse(request, response, op, "Skriv varför tävlingen öppnas igen.", back);
    // Every outcome except `reopened` gets the same answer, and nothing is logged for it.
    if (services.results.reopen(competition->id, reason) != ReopenOutcome::reopened) {
        return refuse(request, response, op, "Tävlingen är inte stängd.", back);
    }
    services.audit.add(op, "öppnade tävling igen", "tävling " + std::to_string(competition->id),
                       reason);
    writer.done(request, response, op, "Tävlingen är öppnad igen",
                "Vinnarna utses på nytt när den stängs.", back);
}

}  // namespace tankrusch::portal::web
