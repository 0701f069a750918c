// SPDX-License-Identifier: GPL-3.0-or-later
// Command-line options of the operator commands. Every setting (an option that takes a
// value and configures the portal) can also come from the environment variable
// TANKRUSCH_PORTAL_<NAME>, the name upper-cased with dashes as underscores; the command line
// wins. That is how a service manager configures the portal: an environment file of such
// variables.
#pragma once

#include <functional>
#include <map>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace tankrusch::portal::cli {

// Bad usage: exit code 2 with this one line.
class UsageError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A failure at run time: exit code 1 with this one line.
class RunError : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

struct OptionDefinition {
    std::string name;       // without the dashes
    std::string valueName;  // empty for a flag
    std::string help;
    std::string defaultText;  // shown in --help
    bool setting = true;      // also read from the environment (options with a value only)
    std::string example{};    // a value for the settings file's commented line
};

std::string environmentName(const std::string& option);

using Environment = std::function<const char*(const char*)>;

class Options {
  public:
    // Throws UsageError for an unknown option, a missing value or too many or too few
    // positional arguments.
    static Options parse(const std::vector<OptionDefinition>& definitions,
                         const std::vector<std::string>& args, std::size_t positionalCount,
                         const Environment& environment);

    std::optional<std::string> value(const std::string& name) const;
    std::string value(const std::string& name, const std::string& fallback) const;
    bool flag(const std::string& name) const;
    // A whole number within [lowest, highest]; throws UsageError otherwise.
    long long number(const std::string& name, long long fallback, long long lowest,
                     long long highest) const;
    const std::vector<std::string>& positional() const { return arguments; }
    bool help() const { return wantsHelp; }

  private:
    std::map<std::string, std::string> values;
    std::vector<std::string> arguments;
    bool wantsHelp = false;
};

// The --help text of a command.
std::string helpText(const std::string& usage, const std::string& summary,
                     const std::vector<OptionDefinition>& definitions);

}  // namespace tankrusch::portal::cli
