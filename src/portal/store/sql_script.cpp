// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/store/sql_script.h"

#include <cctype>
#include <stdexcept>

namespace tankrusch::portal {

namespace {

// Walks an SQL text once, left to right, and cuts it into statements. `step` picks a reader by the
// next character, and each reader moves `at` past what it consumed. Text reaches `current` only
// through `put`, which writes the pending gap as one space, and `end` moves `current` to the list.
bool isWordCharacter(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) != 0 || c == '_';
}

// `upper` must already be in capitals, since only `word` is folded.
bool isWord(std::string_view word, std::string_view upper) {
    if (word.size() != upper.size()) return false;
    for (std::size_t i = 0; i < word.size(); ++i) {
        if (std::toupper(static_cast<unsigned char>(word[i])) != upper[i]) return false;
    }
    return true;
}

class Splitter {
  public:
    explicit Splitter(std::string_view script) : script(script) {}

    std::vector<std::string> run() {
        while (at < script.size()) step();
        // Checked before the last `end`, so an unclosed block throws instead of passing as a
        // statement.
        if (depth != 0) throw std::invalid_argument("a BEGIN or CASE has no END");
        // Keeps a last statement that has no closing ';'.
        end();
        return statements;
    }

  private:
    void step() {
        char c = script[at];
        if (c == '-' && at + 1 < script.size() && script[at + 1] == '-') {
            while (at < script.size() && script[at] != '\n') ++at;
            space = true;
        } else if (std::isspace(static_cast<unsigned char>(c)) != 0) {
            space = true;
            ++at;
        } else if (c == '\'' || c == '"') {
            quoted(c);
        } else if (isWordCharacter(c)) {
            word();
        } else if (c == ';' && depth == 0) {
            end();
            ++at;
        } else {
            // Drops the pending gap, so "a , b" becomes "a, b". A ';' inside a block also comes
            // through this branch and stays in the text.
            if (c == ')' || c == ',') space = false;
            put(std::string_view(&script[at], 1));
            ++at;
        }
    }

    // A quoted text or name, as written; a doubled quote stays inside.
    void quoted(char quote) {
        std::size_t start = at++;
        for (;;) {
            if (at >= script.size()) throw std::invalid_argument("a quote is left open");
            if (script[at++] != quote) continue;
            // In 'it''s' the second quote of the pair is skipped here, so the text ends at the
            // last one.
            if (at < script.size() && script[at] == quote) {
                ++at;
                continue;
            }
            break;
        }
        put(script.substr(start, at - start));
    }

    void word() {
        std::size_t start = at;
        while (at < script.size() && isWordCharacter(script[at])) ++at;
        std::string_view text = script.substr(start, at - start);
        // Whole words are compared, so a name such as case_id opens no block. Nested blocks add
        // up: a CASE inside a BEGIN takes the depth to 2, and its END brings it back to 1.
        if (isWord(text, "BEGIN") || isWord(text, "CASE")) ++depth;
        if (isWord(text, "END") && depth > 0) --depth;
        put(text);
    }

    void put(std::string_view text) {
        if (space && !current.empty()) current += ' ';
        space = false;
        current += text;
    }

    void end() {
        // Stray semicolons and stretches of only comments give no empty statement.
        if (!current.empty()) statements.push_back(current);
        current.clear();
        space = false;
    }

    std::string_view script;
    std::size_t at = 0;
    int depth = 0;
    bool space = false;
    std::string current;
    std::vector<std::string> statements;
};

}  // namespace

std::vector<std::string> sqlStatements(std::string_view script) {
    return Splitter(script).run();
}

}  // namespace tankrusch::portal
