// SPDX-License-Identifier: GPL-3.0-or-later
#include <ostream>

#include "build_config.h"
#include "portal/cli/command.h"
#include "portal/cli/option_docs.h"
#include "portal/store/soci.h"

namespace tankrusch::portal::cli {

namespace {

// Finds the command group named by the first argument and runs it with the remaining ones. The
// table of groups drives both this dispatch and the list of commands in the general help. Handlers
// report failure by throwing, and runPortal turns each kind of exception into one line on the
// error stream and an exit code.
struct Group {
    const char* word;
    int (*run)(CommandContext&);
    const char* summary;
};

// A row here is enough for a group to be run and listed. The first match wins, so the words must
// differ, and each may have at most 14 characters because of the padding in overview().
constexpr Group groups[] = {
    {"init", runInit, "create the database or bring it up to date"},
    {"serve", runServe, "serve the game's submissions and the pages"},
    {"builds", runBuilds, "add|list|remove the released game builds"},
    {"scores", runScores, "list [--flagged]|approve ID|reject ID"},
    {"accounts", runAccounts,
     "add EMAIL --name NAME [--confirmed]|list|disable EMAIL|enable EMAIL"},
    {"competition", runCompetition,
     "new NAME --start DATE --end DATE|list|show ID|winners ID|close ID|reopen ID --reason TEXT"},
    {"outbox", runOutbox, "list the mails that were not sent"},
};

std::string overview() {
    std::string text =
        "Usage: tankrusch-portal COMMAND [ARGUMENTS] [OPTIONS]\n"
        "       tankrusch-portal --help | --version\n\n" +
        wrappedText(
            "The competition portal of Telvo Tankrusch!: takes the game's high-score "
            "submissions and keeps accounts and scores in a database.",
            0, 0) +
        "\n\nCommands:\n";
    for (const Group& group : groups) {
        std::string word = group.word;
        // The summary starts at column 16, two blanks and 14 for the word: "competition" has 11
        // characters and gets 3 blanks. A longer word would make the unsigned subtraction wrap
        // round.
        text += "  " + word + std::string(14 - word.size(), ' ') +
                wrappedText(group.summary, 16, 16) + "\n";
    }
    text += "\n";
    text += wrappedText(
                "'tankrusch-portal COMMAND --help' tells more. Every setting can also be given as "
                "an environment variable TANKRUSCH_PORTAL_<OPTION> (--field-key: "
                "TANKRUSCH_PORTAL_FIELD_KEY).",
                0, 0) +
            "\n";
    return text;
}

}  // namespace

// Returns 2 for bad usage, 1 for a failure at run time and otherwise what the group's handler
// returns.
int runPortal(const std::vector<std::string>& args, CommandContext& context) {
    if (args.empty()) {
        context.err << "tankrusch-portal: a command is needed; try tankrusch-portal --help\n";
        return 2;
    }
    if (args[0] == "--help" || args[0] == "-h" || args[0] == "help") {
        context.out << overview();
        return 0;
    }
    // With further arguments --version is not taken here and ends as an unknown command.
    if (args[0] == "--version" && args.size() == 1) {
        context.out << "tankrusch-portal " << build::version << "\n";
        return 0;
    }
    for (const Group& group : groups) {
        if (args[0] != group.word) continue;
        // The handler sees the arguments without its group's word, so its subcommand or first
        // option is at index 0.
        context.args.assign(args.begin() + 1, args.end());
        try {
            // The catch clauses go from the particular to the general. UsageError, RunError and
            // soci_error all derive from std::exception, so with that clause first the exit code 2
            // and the database wording would be lost.
            return group.run(context);
        } catch (const UsageError& e) {
            context.err << "tankrusch-portal " << group.word << ": " << e.what()
                        << " (see --help)\n";
            return 2;
        } catch (const RunError& e) {
            context.err << "tankrusch-portal " << group.word << ": " << e.what() << "\n";
            return 1;
        } catch (const soci::soci_error& e) {
            // Only the first line of the database's message is shown, to keep the report on one
            // line. Without a line break find gives npos and substr takes it all.
            std::string what = e.get_error_message();
            context.err << "tankrusch-portal " << group.word
                        << ": database error: " << what.substr(0, what.find('\n')) << "\n";
            return 1;
        } catch (const std::exception& e) {
            context.err << "tankrusch-portal " << group.word << ": " << e.what() << "\n";
            return 1;
        }
    }
    context.err << "tankrusch-portal: unknown command " << args[0]
                << "; try tankrusch-portal --help\n";
    return 2;
}

}  // namespace tankrusch::portal::cli
