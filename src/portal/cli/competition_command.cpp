// SPDX-License-Identifier: GPL-3.0-or-later
#include <ctime>
#include <ostream>
#include <string_view>

#include "portal/cli/command.h"

namespace tankrusch::portal::cli {

namespace {

// "YYYY-MM-DD" (the start of that day, UTC) or "YYYY-MM-DDTHH:MM[:SS]Z"; with endOfDay a
// plain date means the end of that day, so that "--end 2027-03-31" includes the 31st.
long long parseInstant(const std::string& text, bool endOfDay, const char* option) {
    // Starting from zeroed parts matters because strptime sets only the fields its format names: a
    // plain date keeps 00:00:00, and the form without seconds keeps second 0.
    std::tm parts{};
    const char* rest = strptime(text.c_str(), "%Y-%m-%d", &parts);
    // "2027-03-31" is used up by the date format, so rest stands on the terminator.
    // "2027-03-31T12:00Z" leaves rest on the T and goes on to the time formats below.
    bool plainDate = rest != nullptr && *rest == '\0';
    if (!plainDate && rest != nullptr) {
        // The longer form is tried first. "T12:30Z" fails it for want of a second colon and is
        // then read by the form without seconds; if both fail, rest becomes null and the check
        // below throws.
        const char* timed = strptime(rest, "T%H:%M:%SZ", &parts);
        if (timed == nullptr) timed = strptime(rest, "T%H:%MZ", &parts);
        rest = timed;
    }
    // Text left over after a match is refused as well, so "2027-03-31T12:00Z x" does not pass as
    // noon.
    if (rest == nullptr || *rest != '\0') {
        throw UsageError(std::string("--") + option + " must be YYYY-MM-DD or YYYY-MM-DDTHH:MMZ");
    }
    // timegm takes the parts as UTC; mktime would shift the instant by the machine's time zone.
    long long seconds = static_cast<long long>(timegm(&parts));
    // The end is an exclusive bound: "--end 2027-03-31" becomes 2027-04-01 00:00 UTC, which fits
    // the tests of now < endsAt below. An end given with a time is taken exactly, without the
    // extra day.
    return plainDate && endOfDay ? seconds + 24 * 3600 : seconds;
}

// A text field of a CSV line. A spreadsheet takes a field beginning with one of "=+-@" as a
// formula, and players choose their names: such a field is written with a leading
// apostrophe, which spreadsheets show as text.
std::string csvText(const std::string& text) {
    std::string value = text;
    // A leading tab or carriage return gets the apostrophe too. This step comes before the
    // quoting, so that the apostrophe ends up inside the quotes: =1,2 becomes "'=1,2".
    if (!value.empty() && std::string_view("=+-@\t\r").find(value.front()) != std::string::npos)
        value.insert(0, "'");
    // Without a comma, quote or line break the field cannot be misread, so it is written without
    // quotes.
    if (value.find_first_of(",\"\r\n") == std::string::npos) return value;
    std::string quoted = "\"";
    for (char c : value) {
        // A quote inside a quoted field is doubled: a "b" is written as "a ""b""".
        if (c == '"') quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

// Whether the result is final, and if not, why.
std::string resultState(const Competition& competition, long long now) {
    // The closing is tested before the clock, so a closed competition is final whatever the time.
    // For an open one, now equal to endsAt already counts as after the period.
    if (competition.closedAt) return "final";
    return now < competition.endsAt ? "preliminary" : "not closed";
}

// The referrer's account as a column: "ID NAME", or why there is none.
std::string referrerAccount(const Winner& winner) {
    if (winner.referrer.empty()) return "";
    // The order of the tests decides the wording: "no account" is reached only when a referrer was
    // named and is reachable. The last line may dereference referrerAccount only because the empty
    // case has returned before it.
    if (!winner.referrerReachable) return "not an address";
    if (!winner.referrerAccount) return "no account";
    return std::to_string(winner.referrerAccount->id) + " " + winner.referrerAccount->displayName;
}

// Shared by winners, show and close. The rows keep the order of the list, and an empty list gives
// the header line alone.
void writeWinnerTable(std::ostream& out, const std::vector<Winner>& winners) {
    out << "RANK\tNAME\tE-MAIL\tSCORE\tSUBMITTED\tSCORE ID\tREFERRER\tREFERRER ACCOUNT\n";
    for (const Winner& winner : winners) {
        out << winner.rank << "\t" << winner.displayName << "\t" << winner.email << "\t"
            << winner.score << "\t" << formatInstant(winner.submittedAt) << "\t" << winner.scoreId
            << "\t" << winner.referrer << "\t" << referrerAccount(winner) << "\n";
    }
}

// The state is repeated in every row, since the CSV form has no heading that could tell
// preliminary standings from a final result. Lines end in CR LF, and the free text fields go
// through csvText.
void writeWinnerCsv(std::ostream& out, const std::vector<Winner>& winners,
                    const std::string& state) {
    out << "result,rank,name,email,score,submitted,score_id,referrer,referrer_is_address,"
           "referrer_account_id,referrer_account_name\r\n";
    for (const Winner& winner : winners) {
        // Both account columns stay empty when there is no account. The yes/no column before them
        // keeps apart the cases that the table words as "not an address" and "no account".
        const std::optional<Account>& friendAccount = winner.referrerAccount;
        out << state << "," << winner.rank << "," << csvText(winner.displayName) << ","
            << csvText(winner.email) << "," << winner.score << ","
            << formatInstant(winner.submittedAt) << "," << winner.scoreId << ","
            << csvText(winner.referrer) << "," << (winner.referrerReachable ? "yes" : "no") << ","
            << (friendAccount ? std::to_string(friendAccount->id) : "") << ","
            << (friendAccount ? csvText(friendAccount->displayName) : "") << "\r\n";
    }
}

// The heading line of a result: the competition and whether its winners are final.
void writeResultHeading(std::ostream& out, const Competition& competition, long long now) {
    out << "competition " << competition.id << " " << competition.name << ", "
        << formatTime(competition.startsAt) << " to " << formatTime(competition.endsAt) << ": ";
    // The tests run in the same order as in resultState, so the heading and the CSV column agree
    // on a competition. Each branch ends the line begun above.
    if (competition.closedAt) {
        out << "final, fixed at " << formatTime(*competition.closedAt) << "\n";
    } else if (now < competition.endsAt) {
        out << "PRELIMINARY, the period has not ended\n";
    } else {
        out << "not closed yet (competition close " << competition.id << " fixes it)\n";
    }
}

int showWinners(CommandContext& context, Services& services, const Competition& competition,
                bool csv, bool preliminary) {
    // The clock is read once, so the check below and the label on the result refer to the same
    // moment even if the period ends meanwhile.
    long long now = context.clock.now();
    // Standings of a running competition need an explicit --preliminary, so that nobody takes them
    // for the result. Once the period has ended the flag changes nothing. The check comes before
    // any output.
    if (now < competition.endsAt && !preliminary) {
        throw RunError("competition " + std::to_string(competition.id) + " runs until " +
                       formatTime(competition.endsAt) +
                       "; --preliminary shows the standings so far");
    }
    std::vector<Winner> winners = services.results.winners(competition);
    if (csv) {
        writeWinnerCsv(context.out, winners, resultState(competition, now));
    } else {
        writeResultHeading(context.out, competition, now);
        writeWinnerTable(context.out, winners);
    }
    return 0;
}

// The operator's view of one competition: its period, what came in, and its result.
int showCompetition(CommandContext& context, Services& services, const Competition& competition) {
    std::ostream& out = context.out;
    long long now = context.clock.now();
    out << "competition " << competition.id << " " << competition.name << "\n"
        << "period: " << formatTime(competition.startsAt) << " to "
        << formatTime(competition.endsAt)
        << (now < competition.startsAt ? " (not started)"
            : now < competition.endsAt ? " (running)"
                                       : " (ended)")
        << "\n";
    PeriodCounts counts = services.competitions.counts(competition);
    long long flagged = 0;
    for (const auto& [reason, number] : counts.flagged) flagged += number;
    out << "players: " << counts.players << "\n"
        << "scores: " << counts.listed << " listed, " << flagged << " flagged, " << counts.rejected
        << " rejected\n";
    for (const auto& [reason, number] : counts.flagged)
        out << "  flagged " << number << ": " << reason << "\n";
    std::string capped = cappedMailsWarning(services.mailLimits.capped());
    if (!capped.empty()) out << capped << "\n";
    if (!competition.closedAt) {
        out << "closed: no\nwinners: not chosen yet ("
            << (now < competition.endsAt
                    ? "the period has not ended"
                    : "competition close " + std::to_string(competition.id) + " fixes them")
            << ")\n";
        return 0;
    }
    out << "closed: yes, at " << formatTime(*competition.closedAt) << "\nwinners:\n";
    writeWinnerTable(out, services.results.winners(competition));
    return 0;
}

// Fixes the result first and sends the mails afterwards, so a failed mail never undoes the
// closing. The command can be run again: an already closed competition goes through the same table
// and mail steps, which gives failed mails another try.
int closeCompetition(CommandContext& context, Services& services, const Competition& given,
                     bool relaySet) {
    // The caller read "given" before this call, so it may lack the closing time. After this point
    // the competition is taken from closing.
    Closing closing = services.results.close(given.id);
    std::string name = "competition " + std::to_string(given.id);
    switch (closing.outcome) {
        case CloseOutcome::unknown:
            throw RunError("there is no " + name);
        case CloseOutcome::notEnded:
            throw RunError(name + " runs until " + formatTime(given.endsAt) +
                           "; it can be closed after that");
        // This is no error and does not return: it leaves the switch like a fresh closing, and the
        // mails below are still attempted.
        case CloseOutcome::alreadyClosed:
            context.out << name << " was closed at " << formatTime(*closing.competition->closedAt)
                        << " already; its winners stay as they are\n";
            break;
        case CloseOutcome::closed:
            context.out << name << " closed at " << formatTime(*closing.competition->closedAt)
                        << "\n";
            break;
    }
    // Only the two closed outcomes get here, as the others have thrown. Both rely on close having
    // filled in closing.competition.
    const Competition& competition = *closing.competition;
    // One list serves both the table and the mails, so the winners shown are the ones written to.
    std::vector<Winner> winners = services.results.winners(competition);
    writeWinnerTable(context.out, winners);
    PrizeMailReport mails = services.prizeMails.send(competition, winners);
    // relaySet changes the wording only; sending and counting are the same in both cases.
    if (relaySet) {
        context.out << "mails: " << mails.sent << " sent now, " << mails.sentBefore
                    << " sent before, " << mails.failed << " failed\n";
    } else {
        // Without a relay nothing leaves the machine: say where the mails are instead.
        context.out << "mails: " << mails.sent
                    << " put in the outbox now (no mail relay is set; outbox list shows them), "
                    << mails.sentBefore << " written before, " << mails.failed << " failed\n";
    }
    // Thrown last, after the table and the counts are out. With 8 sent and 2 failed the operator
    // sees the full report, and the exit code is still 1 so that a script notices.
    if (mails.failed > 0) {
        throw RunError(std::to_string(mails.failed) +
                       " mails could not be sent (outbox list tells why); run competition "
                       "close " +
                       std::to_string(competition.id) + " again to send them");
    }
    return 0;
}

}  // namespace

int runCompetition(CommandContext& context) {
    std::optional<ParsedSubCommand> command = parseSubCommand(
        context, "competition",
        {{"new",
          "NAME",
          "Opens a competition: its list is the best listed score per account submitted "
          "within the period. Times are UTC.",
          1,
          {{"start", "DATE", "the first day (or instant) of the period", "", false},
           {"end", "DATE", "the last day of the period (or the instant it ends)", "", false},
           {"winners", "N", "how many win a prize", "10", false}}},
         {"list", "", "Lists the competitions, the newest first.", 0, {}},
         {"show",
          "ID",
          "Shows a competition: its period, its players and scores (listed, and flagged by "
          "reason), whether it is closed and when, and its fixed winners.",
          1,
          {}},
         {"winners",
          "ID",
          "Lists the winners (ten unless the competition has another number): the best accounts by "
          "their best listed score of the period "
          "(the earlier of equal scores first), with the friend each one named. A closed "
          "competition shows its fixed result.",
          1,
          {{"csv", "", "comma-separated values with a header line", "", false},
           {"preliminary", "", "the standings so far, before the period has ended", "", false}}},
         {"close", "ID",
          "Fixes the winners of a competition whose period has ended and mails each winner and "
          "each friend they named, each person once. Run again, it changes nothing and sends "
          "only the mails that failed before.",
          1, mailOptions()},  // the relay's settings, as serve takes them
         {"reopen",
          "ID",
          "Drops the fixed result of a closed competition, so that close chooses again. The "
          "reason is kept.",
          1,
          {{"reason", "TEXT", "why the result is opened again", "", false}}}});
    if (!command) return 0;
    const Options& options = command->options;
    PortalSettings settings;
    if (command->word == "close") settings.smtp = smtpSettings(options);
    OperatorSession session = openOperatorSession(options, context, settings);
    Services& services = *session.services;
    CompetitionService& competitions = services.competitions;
    if (command->word == "new") {
        std::optional<std::string> start = options.value("start");
        std::optional<std::string> end = options.value("end");
        if (!start || !end) throw UsageError("competition new needs --start and --end");
        long long from = parseInstant(*start, false, "start");
        long long until = parseInstant(*end, true, "end");
        int winners =
            static_cast<int>(options.number("winners", defaultWinners, 1, winnersLargest));
        std::optional<long long> id =
            competitions.create(options.positional()[0], from, until, winners);
        if (!id) throw UsageError("the competition needs a name and an end after its start");
        context.out << "competition " << *id << ": " << formatTime(from) << " to "
                    << formatTime(until) << "\n";
        return 0;
    }
    if (command->word == "list") {
        context.out << "ID\tSTART\tEND\tNAME\n";
        for (const Competition& competition : competitions.list()) {
            context.out << competition.id << "\t" << formatTime(competition.startsAt) << "\t"
                        << formatTime(competition.endsAt) << "\t" << competition.name << "\n";
        }
        return 0;
    }
    long long id = idArgument(options.positional()[0]);
    std::optional<Competition> competition = competitions.find(id);
    if (!competition) throw RunError("there is no competition " + std::to_string(id));
    if (command->word == "winners") {
        return showWinners(context, services, *competition, options.flag("csv"),
                           options.flag("preliminary"));
    }
    if (command->word == "show") return showCompetition(context, services, *competition);
    if (command->word == "close") {
        return closeCompetition(context, services, *competition, settings.smtp.has_value());
    }
    std::string reason = options.value("reason", "");
    if (reason.find_first_not_of(" \t") == std::string::npos) {
        throw UsageError("competition reopen needs --reason");
    }
    if (services.results.reopen(id, reason) != ReopenOutcome::reopened) {
        throw RunError("competition " + std::to_string(id) + " is not closed");
    }
    context.out << "competition " << id << " reopened; its result had been fixed at "
                << formatTime(competition->closedAt.value_or(0)) << "; reason: " << reason << "\n";
    return 0;
}

}  // namespace tankrusch::portal::cli
