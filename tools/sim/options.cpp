#include "options.h"

#include <limits>
#include <set>

#include "script.h"

namespace tankrusch::sim {

OptionsResult parseOptions(const std::vector<std::string>& arguments) {
    OptionsResult result;
    std::set<std::string> seen;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& name = arguments[i];
        if (name != "--ticks" && name != "--script" && name != "--clock-start" &&
            name != "--frames") {
            result.error = "unknown argument '" + name + "'";
            return result;
        }
        if (!seen.insert(name).second) {
            result.error = name + " given more than once";
            return result;
        }
        if (i + 1 >= arguments.size()) {
            result.error = name + " needs a value";
            return result;
        }
        const std::string& value = arguments[++i];
        if (name == "--ticks") {
            if (!parseDecimal(value, result.options.ticks)) {
                result.error = "--ticks needs a decimal number >= 0, not '" + value + "'";
                return result;
            }
        } else if (name == "--clock-start") {
            std::uint64_t start = 0;
            if (!parseDecimal(value, start) || start > std::numeric_limits<std::uint32_t>::max()) {
                result.error = "--clock-start needs a decimal number from 0 to 4294967295, not '" +
                               value + "'";
                return result;
            }
            result.options.clockStart = static_cast<std::uint32_t>(start);
        } else if (value.empty()) {
            result.error = name + " needs a non-empty value";
            return result;
        } else if (name == "--script") {
            result.options.scriptPath = value;
        } else {
            result.options.framesDir = value;
        }
    }
    return result;
}

}  // namespace tankrusch::sim
