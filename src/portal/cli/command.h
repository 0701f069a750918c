// SPDX-License-Identifier: GPL-3.0-or-later
// The operator commands of tankrusch-portal, one function per sub-command group. Each gets
// its arguments (after the sub-command's words), the environment and the standard streams,
// and returns the exit code; bad usage throws UsageError, a failure RunError.
#pragma once

#include <iosfwd>
#include <memory>
#include <string>
#include <vector>

#include "portal/cli/options.h"
#include "portal/service/services.h"
#include "portal/store/database.h"

namespace tankrusch::portal::cli {

struct CommandContext {
    std::vector<std::string> args;
    Environment environment;
    std::istream& in;
    std::ostream& out;
    std::ostream& err;
    WallClock& clock;
};

// The whole program: argv without the program name. Never throws.
int runPortal(const std::vector<std::string>& args, CommandContext& context);

int runInit(CommandContext& context);
int runServe(CommandContext& context);
int runBuilds(CommandContext& context);
int runScores(CommandContext& context);
int runAccounts(CommandContext& context);
int runCompetition(CommandContext& context);
int runOutbox(CommandContext& context);

// Shared by the commands.

// Every option of `serve`, in the order its help lists them; the documentation is made from
// the same table.
std::vector<OptionDefinition> serveOptions(const Environment& environment);

// --database, with the state directory's default.
OptionDefinition databaseOption(const Environment& environment);
// --require-record, which every command that verifies scores obeys as serve does.
OptionDefinition requireRecordOption();
bool requireRecord(const Options& options);
// Opens the database of --database; with `ready` it must be initialised and current.
std::unique_ptr<Database> openDatabase(const Options& options, const Environment& environment,
                                       bool ready, std::size_t poolSize = 1);
// Seconds since 1970 as "2026-12-22 11:15 UTC".
std::string formatTime(long long unixSeconds);
// The same to the second, as "2026-12-22T11:15:07Z".
std::string formatInstant(long long unixSeconds);

// A command's services with default settings, for the commands that do not serve.
struct OperatorSession {
    std::unique_ptr<Database> database;
    PortalSettings settings;
    std::unique_ptr<Services> services;
};
OperatorSession openOperatorSession(const Options& options, CommandContext& context,
                                    PortalSettings settings = {});

// The mail relay's settings, for `serve` and the commands that send mail.
std::vector<OptionDefinition> mailOptions();
// Nothing without --smtp-url: the mails then go to the outbox. Throws UsageError for bad
// values, RunError when the password file cannot be read.
std::optional<SmtpSettings> smtpSettings(const Options& options);

// One sub-command of a group ("builds add PATH").
struct SubCommandDefinition {
    std::string word;
    std::string arguments;  // for the usage line, e.g. "PATH"
    std::string summary;
    std::size_t positional = 0;
    std::vector<OptionDefinition> options;  // besides --database
};

struct ParsedSubCommand {
    std::string word;
    Options options;
};

// Reads the sub-command word and its options; prints the help and gives nothing when
// --help was asked. Throws UsageError for an unknown word or bad options.
std::optional<ParsedSubCommand> parseSubCommand(
    CommandContext& context, const std::string& group,
    const std::vector<SubCommandDefinition>& subCommands);

// A positive id given on the command line.
long long idArgument(const std::string& text);

}  // namespace tankrusch::portal::cli
