// SPDX-License-Identifier: GPL-3.0-or-later
#include <ctime>
#include <filesystem>

#include "portal/cli/command.h"
#include "portal/store/migrations.h"

namespace tankrusch::portal::cli {

OptionSpec databaseOption(const Environment& environment) {
    return {"database", "URL", "sqlite:PATH or postgresql://USER@HOST/NAME",
            defaultDatabaseUrl(environment("STATE_DIRECTORY"))};
}

std::unique_ptr<Database> openDatabase(const Options& options, const Environment& environment,
                                       bool ready, std::size_t poolSize) {
    std::string text =
        options.value("database").value_or(defaultDatabaseUrl(environment("STATE_DIRECTORY")));
    std::optional<DatabaseUrl> url = parseDatabaseUrl(text);
    if (!url) throw UsageError("--database must be sqlite:PATH or postgresql://…, not " + text);
    // Opening a missing SQLite file would create an empty one; only init may do that.
    if (ready && url->engine == Engine::sqlite && !url->inMemory() &&
        !std::filesystem::exists(url->target)) {
        throw RunError("the database " + url->target +
                       " does not exist: run tankrusch-portal init");
    }
    std::unique_ptr<Database> database;
    try {
        database = std::make_unique<Database>(*url, poolSize);
    } catch (const std::exception& e) {
        throw RunError("cannot open the database: " + std::string(e.what()));
    }
    if (ready) {
        std::string problem = schemaProblem(*database);
        if (!problem.empty()) throw RunError(problem);
    }
    return database;
}

std::string formatTime(long long unixSeconds) {
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm parts{};
    gmtime_r(&t, &parts);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", &parts);
    return text;
}

OperatorSession openOperatorSession(const Options& options, CommandContext& context) {
    OperatorSession session;
    session.database = openDatabase(options, context.environment, true);
    session.services =
        std::make_unique<Services>(*session.database, context.clock, session.settings);
    return session;
}

std::optional<ParsedSubCommand> parseSubCommand(CommandContext& context, const std::string& group,
                                                const std::vector<SubCommandSpec>& subCommands) {
    std::string words;
    for (const SubCommandSpec& spec : subCommands) words += (words.empty() ? "" : "|") + spec.word;
    const std::vector<std::string>& args = context.args;
    if (args.empty() || args.front() == "--help" || args.front() == "-h") {
        if (args.empty()) throw UsageError(group + " needs a sub-command: " + words);
        for (const SubCommandSpec& spec : subCommands) {
            context.out << "Usage: tankrusch-portal " << group << " " << spec.word
                        << (spec.arguments.empty() ? "" : " " + spec.arguments) << " [OPTIONS]\n";
        }
        context.out << "\n'tankrusch-portal " << group << " WORD --help' tells more.\n";
        return std::nullopt;
    }
    for (const SubCommandSpec& spec : subCommands) {
        if (spec.word != args.front()) continue;
        std::vector<OptionSpec> options = {databaseOption(context.environment)};
        options.insert(options.end(), spec.options.begin(), spec.options.end());
        std::vector<std::string> rest(args.begin() + 1, args.end());
        Options parsed = Options::parse(options, rest, spec.positional, context.environment);
        if (parsed.help()) {
            std::string usage = group + " " + spec.word +
                                (spec.arguments.empty() ? "" : " " + spec.arguments) + " [OPTIONS]";
            context.out << helpText(usage, spec.summary, options);
            return std::nullopt;
        }
        return ParsedSubCommand{spec.word, std::move(parsed)};
    }
    throw UsageError("unknown sub-command " + group + " " + args.front() + " (" + words + ")");
}

long long idArgument(const std::string& text) {
    long long id = 0;
    std::size_t used = 0;
    try {
        id = std::stoll(text, &used);
    } catch (const std::exception&) {
        used = 0;
    }
    if (used != text.size() || id <= 0) throw UsageError("the ID must be a positive number");
    return id;
}

}  // namespace tankrusch::portal::cli
