// SPDX-License-Identifier: GPL-3.0-or-later
#include "script.h"

#include <algorithm>
#include <charconv>
#include <sstream>

#include "engine/key_latch.h"

namespace tankrusch::sim {

namespace {

std::vector<std::string> fields(const std::string& line) {
    std::vector<std::string> result;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        std::size_t start = i;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') ++i;
        if (i > start) result.push_back(line.substr(start, i - start));
    }
    return result;
}

// A key name or a hex virtual key code; false when it is neither.
bool parseKey(const std::string& name, int& key) {
    if (name == "space")
        key = vk::space;
    else if (name == "left")
        key = vk::left;
    else if (name == "right")
        key = vk::right;
    else if (name == "up")
        key = vk::up;
    else if (name == "down")
        key = vk::down;
    else {
        if (name.size() < 3 || name.size() > 10 || name[0] != '0' ||
            (name[1] != 'x' && name[1] != 'X'))
            return false;
        std::uint32_t value = 0;
        const char* first = name.data() + 2;
        const char* last = name.data() + name.size();
        auto [end, ec] = std::from_chars(first, last, value, 16);
        if (ec != std::errc() || end != last || value > 0x7FFFFFFFu) return false;
        key = static_cast<int>(value);
    }
    return true;
}

}  // namespace

bool parseDecimal(const std::string& text, std::uint64_t& value) {
    if (text.empty() ||
        !std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size();
}

ScriptResult parseScript(std::istream& in) {
    ScriptResult result;
    std::string line;
    int lineNumber = 0;
    auto fail = [&](const std::string& problem) {
        result.events.clear();
        result.error = "script line " + std::to_string(lineNumber) + ": " + problem;
        return result;
    };
    while (std::getline(in, line)) {
        ++lineNumber;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> f = fields(line);
        if (f.empty() || f[0][0] == '#') continue;

        ScriptEvent event;
        if (!parseDecimal(f[0], event.tick)) return fail("bad tick number '" + f[0] + "'");
        if (f.size() < 2) return fail("missing event after the tick number");
        if (f[1] == "f1") {
            if (f.size() != 2) return fail("f1 takes no key name");
            event.kind = ScriptEvent::Kind::f1;
        } else if (f[1] == "keydown" || f[1] == "keyup") {
            if (f.size() != 3) return fail(f[1] + " needs exactly one key name");
            if (!parseKey(f[2], event.key)) return fail("unknown key '" + f[2] + "'");
            event.kind = f[1] == "keydown" ? ScriptEvent::Kind::keyDown : ScriptEvent::Kind::keyUp;
        } else if (f[1] == "late") {
            std::uint64_t milliseconds = 0;
            if (f.size() != 3 || !parseDecimal(f[2], milliseconds) || milliseconds > 60000)
                return fail("late needs a number of milliseconds from 0 to 60000");
            event.kind = ScriptEvent::Kind::late;
            event.milliseconds = static_cast<std::uint32_t>(milliseconds);
        } else {
            return fail("unknown event '" + f[1] + "'");
        }
        result.events.push_back(event);
    }
    std::stable_sort(result.events.begin(), result.events.end(),
                     [](const ScriptEvent& a, const ScriptEvent& b) { return a.tick < b.tick; });
    return result;
}

ScriptResult parseScript(const std::string& text) {
    std::istringstream in(text);
    return parseScript(in);
}

}  // namespace tankrusch::sim
