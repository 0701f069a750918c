#include "options.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <set>

namespace tankrusch::sim {

namespace {

bool parseUnsigned(const std::string& text, std::uint64_t max, std::uint64_t& value) {
    if (text.empty() ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && value <= max;
}

}  // namespace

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
            if (!parseUnsigned(value, std::numeric_limits<std::uint64_t>::max(),
                               result.options.ticks)) {
                result.error = "--ticks needs a decimal number >= 0, not '" + value + "'";
                return result;
            }
        } else if (name == "--clock-start") {
            std::uint64_t start = 0;
            if (!parseUnsigned(value, std::numeric_limits<std::uint32_t>::max(), start)) {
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
