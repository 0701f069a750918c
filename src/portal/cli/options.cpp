// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/cli/options.h"

#include <charconv>

#include "portal/cli/option_docs.h"

namespace tankrusch::portal::cli {

namespace {

// Parses a command's arguments against a table of option definitions and answers questions about
// the result. Environment variables are read first and arguments second into the same map, so an
// argument replaces a variable's value. The typed readers look into that map later, which means a
// bad number is reported when it is asked for and not while parsing. The help text is built from
// the same table, and bad input ends in UsageError.
const OptionDefinition* findDefinition(const std::vector<OptionDefinition>& definitions,
                                       const std::string& name) {
    for (const OptionDefinition& definition : definitions) {
        if (definition.name == name) return &definition;
    }
    return nullptr;
}

}  // namespace

// Turns "mail-from" into TANKRUSCH_PORTAL_MAIL_FROM. Only a to z are raised, whatever the locale.
std::string environmentName(const std::string& option) {
    std::string name = "TANKRUSCH_PORTAL_";
    for (char c : option) {
        if (c == '-') {
            name += '_';
        } else if (c >= 'a' && c <= 'z') {
            name += static_cast<char>(c - 'a' + 'A');
        } else {
            name += c;
        }
    }
    return name;
}

Options Options::parse(const std::vector<OptionDefinition>& definitions,
                       const std::vector<std::string>& args, std::size_t positionalCount,
                       const Environment& environment) {
    Options options;
    for (const OptionDefinition& definition : definitions) {
        if (!definition.setting || definition.valueName.empty()) continue;
        const char* fromEnvironment = environment(environmentName(definition.name).c_str());
        // A variable that is set but empty counts as given and keeps the fallback from being used.
        if (fromEnvironment != nullptr) options.values[definition.name] = fromEnvironment;
    }
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        // Help is noted and parsing goes on, so an unknown option next to it is still an error.
        if (arg == "--help" || arg == "-h") {
            options.wantsHelp = true;
            continue;
        }
        // An argument with a single dash, such as "-x", and a bare "--" are taken as positional.
        if (arg.rfind("--", 0) != 0 || arg == "--") {
            options.arguments.push_back(arg);
            continue;
        }
        std::string name = arg.substr(2);
        std::optional<std::string> inlineValue;
        // Splits at the first "=", so a URL with "=" in its query stays whole. "--mail-from="
        // gives an empty value, not a missing one.
        if (std::size_t equals = name.find('='); equals != std::string::npos) {
            inlineValue = name.substr(equals + 1);
            name = name.substr(0, equals);
        }
        const OptionDefinition* definition = findDefinition(definitions, name);
        if (definition == nullptr) throw UsageError("unknown option --" + name);
        if (definition->valueName.empty()) {
            if (inlineValue) throw UsageError("--" + name + " takes no value");
            // The text only marks presence, which is what flag() looks at.
            options.values[name] = "1";
            continue;
        }
        if (inlineValue) {
            options.values[name] = *inlineValue;
        } else if (i + 1 < args.size()) {
            // The next argument is the value whatever it looks like, even "--help", and the
            // increment keeps it from being read again. An option given twice keeps its last
            // value.
            options.values[name] = args[++i];
        } else {
            throw UsageError("--" + name + " needs a value");
        }
    }
    // A request for help needs no positional arguments, so the count is checked only without one.
    if (!options.wantsHelp && options.arguments.size() != positionalCount) {
        throw UsageError(options.arguments.size() < positionalCount ? "too few arguments"
                                                                    : "too many arguments");
    }
    return options;
}

std::optional<std::string> Options::value(const std::string& name) const {
    auto found = values.find(name);
    if (found == values.end()) return std::nullopt;
    return found->second;
}

// The fallback stands in for an absent option only; an empty value is returned as it is.
std::string Options::value(const std::string& name, const std::string& fallback) const {
    return value(name).value_or(fallback);
}

bool Options::flag(const std::string& name) const {
    return values.count(name) != 0;
}

long long Options::number(const std::string& name, long long fallback, long long lowest,
                          long long highest) const {
    std::optional<std::string> text = value(name);
    // The fallback is not held against the range, so a caller can pass one from outside it, such
    // as 0 with a lowest of 1, to tell "not given" from what an operator may enter.
    if (!text) return fallback;
    long long result = 0;
    auto [end, error] = std::from_chars(text->data(), text->data() + text->size(), result);
    // The whole text must be used up, so "10s", " 10" and "+10" fail as the empty text does. A
    // number too large for long long sets the error.
    if (error != std::errc() || end != text->data() + text->size() || result < lowest ||
        result > highest) {
        throw UsageError("--" + name + " must be a number from " + std::to_string(lowest) + " to " +
                         std::to_string(highest));
    }
    return result;
}

std::string helpText(const std::string& usage, const std::string& summary,
                     const std::vector<OptionDefinition>& definitions) {
    std::string text =
        "Usage: tankrusch-portal " + usage + "\n\n" + wrappedText(summary, 0, 0) + "\n";
    if (!definitions.empty()) text += "\nOptions:\n";
    for (const OptionDefinition& definition : definitions) {
        std::string left = "  --" + definition.name;
        if (!definition.valueName.empty()) left += " " + definition.valueName;
        text += left;
        // Help starts at column 30. "  --port PORT" has 13 characters and gets 17 blanks, while "
        // --logins-per-account-address N" has 32, so its help begins on the next line.
        text += left.size() < 30 ? std::string(30 - left.size(), ' ') : "\n" + std::string(30, ' ');
        std::string help = definition.help;
        if (!definition.defaultText.empty()) help += " (default: " + definition.defaultText + ")";
        text += wrappedText(help, 30, 30);
        if (definition.setting && !definition.valueName.empty()) {
            text += "\n" + std::string(30, ' ') +
                    wrappedText("environment: " + environmentName(definition.name), 30, 30);
        }
        text += "\n";
    }
    // parse handles --help itself, so it is in no table and is added here by hand.
    text += "  --help                      this text\n";
    return text;
}

}  // namespace tankrusch::portal::cli
