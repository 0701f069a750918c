// SPDX-License-Identifier: GPL-3.0-or-later
#include <ctime>
#include <filesystem>

#include "portal/cli/command.h"
#include "portal/store/migrations.h"

namespace tankrusch::portal::cli {

OptionDefinition databaseOption(const Environment& environment) {
    return {"database",
            "URL",
            "sqlite:PATH or postgresql://USER@HOST/NAME; without it, portal.db in systemd's state "
            "directory (STATE_DIRECTORY), else tankrusch-portal.db in the working directory; "
            "several portal machines share one PostgreSQL database",
            defaultDatabaseUrl(environment("STATE_DIRECTORY")),
            true,
            "postgresql://tankrusch@db.example/tankrusch"};
}

namespace {

// The password a database setting carries, in either of the forms the PostgreSQL client
// takes: "postgresql://user:PASSWORD@host/…" or "… password=PASSWORD …".
std::string settingPassword(const std::string& setting) {
    if (std::size_t key = setting.find("password="); key != std::string::npos) {
        std::size_t start = key + 9;
        return setting.substr(start, setting.find_first_of(" \t", start) - start);
    }
    std::size_t scheme = setting.find("://");
    std::size_t at = setting.find('@');
    if (scheme == std::string::npos || at == std::string::npos || at < scheme) return "";
    std::size_t colon = setting.find(':', scheme + 3);
    return colon < at ? setting.substr(colon + 1, at - colon - 1) : "";
}

// An error about the database as one line, without the password of its setting: the
// driver's own text runs over several lines and may repeat the setting.
std::string databaseError(std::string text, const std::string& setting) {
    std::string password = settingPassword(setting);
    if (!password.empty()) {
        for (std::size_t at = text.find(password); at != std::string::npos;
             at = text.find(password, at + 3)) {
            text.replace(at, password.size(), "***");
        }
    }
    std::string line;
    for (char c : text) {
        bool blank = c == '\n' || c == '\r' || c == '\t' || c == ' ';
        if (!blank)
            line += c;
        else if (!line.empty() && line.back() != ' ')
            line += ' ';
    }
    while (!line.empty() && line.back() == ' ') line.pop_back();
    return line;
}

}  // namespace

std::unique_ptr<Database> openDatabase(const Options& options, const Environment& environment,
                                       bool ready, std::size_t poolSize) {
    std::string text =
        options.value("database").value_or(defaultDatabaseUrl(environment("STATE_DIRECTORY")));
    std::optional<DatabaseUrl> url = parseDatabaseUrl(text);
    if (!url) {
        throw UsageError(
            databaseError("--database must be sqlite:PATH or postgresql://…, not " + text, text));
    }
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
        throw RunError(databaseError("cannot open the database: " + std::string(e.what()), text));
    }
    if (ready) {
        std::string problem = schemaProblem(*database);
        if (!problem.empty()) throw RunError(problem);
    }
    return database;
}

namespace {

std::string formatUtc(long long unixSeconds, const char* format) {
    std::time_t t = static_cast<std::time_t>(unixSeconds);
    std::tm parts{};
    gmtime_r(&t, &parts);
    char text[32];
    std::strftime(text, sizeof text, format, &parts);
    return text;
}

}  // namespace

std::string formatTime(long long unixSeconds) {
    return formatUtc(unixSeconds, "%Y-%m-%d %H:%M UTC");
}

std::string formatInstant(long long unixSeconds) {
    return formatUtc(unixSeconds, "%Y-%m-%dT%H:%M:%SZ");
}

OptionDefinition requireRecordOption() {
    return {"require-record", "yes|no",
            "list a score only when the replay of its input record verified it; no: scores "
            "sent without a record are listed as not replayed",
            "yes"};
}

bool requireRecord(const Options& options) {
    std::string value = options.value("require-record", "yes");
    if (value != "yes" && value != "no") throw UsageError("--require-record must be yes or no");
    return value == "yes";
}

OperatorSession openOperatorSession(const Options& options, CommandContext& context,
                                    PortalSettings settings) {
    OperatorSession session;
    session.settings = std::move(settings);
    session.settings.requireRecord = requireRecord(options);
    session.database = openDatabase(options, context.environment, true);
    session.services =
        std::make_unique<Services>(*session.database, context.clock, session.settings);
    return session;
}

std::optional<ParsedSubCommand> parseSubCommand(
    CommandContext& context, const std::string& group,
    const std::vector<SubCommandDefinition>& subCommands) {
    std::string words;
    for (const SubCommandDefinition& definition : subCommands)
        words += (words.empty() ? "" : "|") + definition.word;
    const std::vector<std::string>& args = context.args;
    if (args.empty() || args.front() == "--help" || args.front() == "-h") {
        if (args.empty()) throw UsageError(group + " needs a sub-command: " + words);
        for (const SubCommandDefinition& definition : subCommands) {
            context.out << "Usage: tankrusch-portal " << group << " " << definition.word
                        << (definition.arguments.empty() ? "" : " " + definition.arguments)
                        << " [OPTIONS]\n";
        }
        context.out << "\n'tankrusch-portal " << group << " WORD --help' tells more.\n";
        return std::nullopt;
    }
    for (const SubCommandDefinition& definition : subCommands) {
        if (definition.word != args.front()) continue;
        std::vector<OptionDefinition> options = {databaseOption(context.environment),
                                                 requireRecordOption()};
        options.insert(options.end(), definition.options.begin(), definition.options.end());
        std::vector<std::string> rest(args.begin() + 1, args.end());
        Options parsed = Options::parse(options, rest, definition.positional, context.environment);
        if (parsed.help()) {
            std::string usage = group + " " + definition.word +
                                (definition.arguments.empty() ? "" : " " + definition.arguments) +
                                " [OPTIONS]";
            context.out << helpText(usage, definition.summary, options);
            return std::nullopt;
        }
        return ParsedSubCommand{definition.word, std::move(parsed)};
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
