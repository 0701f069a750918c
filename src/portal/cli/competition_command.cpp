// SPDX-License-Identifier: GPL-3.0-or-later
#include <ctime>
#include <ostream>

#include "portal/cli/command.h"

namespace tankrusch::portal::cli {

namespace {

// "YYYY-MM-DD" (the start of that day, UTC) or "YYYY-MM-DDTHH:MM[:SS]Z"; with endOfDay a
// plain date means the end of that day, so that "--end 2027-03-31" includes the 31st.
long long parseInstant(const std::string& text, bool endOfDay, const char* option) {
    std::tm parts{};
    const char* rest = strptime(text.c_str(), "%Y-%m-%d", &parts);
    bool plainDate = rest != nullptr && *rest == '\0';
    if (!plainDate && rest != nullptr) {
        const char* timed = strptime(rest, "T%H:%M:%SZ", &parts);
        if (timed == nullptr) timed = strptime(rest, "T%H:%MZ", &parts);
        rest = timed;
    }
    if (rest == nullptr || *rest != '\0') {
        throw UsageError(std::string("--") + option + " must be YYYY-MM-DD or YYYY-MM-DDTHH:MMZ");
    }
    long long seconds = static_cast<long long>(timegm(&parts));
    return plainDate && endOfDay ? seconds + 24 * 3600 : seconds;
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
           {"end", "DATE", "the last day of the period (or the instant it ends)", "", false}}},
         {"list", "", "Lists the competitions, the newest first.", 0, {}}});
    if (!command) return 0;
    const Options& options = command->options;
    OperatorSession session = openOperatorSession(options, context);
    CompetitionService& competitions = session.services->competitions;
    if (command->word == "new") {
        std::optional<std::string> start = options.value("start");
        std::optional<std::string> end = options.value("end");
        if (!start || !end) throw UsageError("competition new needs --start and --end");
        long long from = parseInstant(*start, false, "start");
        long long until = parseInstant(*end, true, "end");
        std::optional<long long> id = competitions.create(options.positional()[0], from, until);
        if (!id) throw UsageError("the competition needs a name and an end after its start");
        context.out << "competition " << *id << ": " << formatTime(from) << " to "
                    << formatTime(until) << "\n";
        return 0;
    }
    context.out << "ID\tSTART\tEND\tNAME\n";
    for (const Competition& competition : competitions.list()) {
        context.out << competition.id << "\t" << formatTime(competition.startsAt) << "\t"
                    << formatTime(competition.endsAt) << "\t" << competition.name << "\n";
    }
    return 0;
}

}  // namespace tankrusch::portal::cli
