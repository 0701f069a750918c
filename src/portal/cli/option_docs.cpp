// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/cli/option_docs.h"

#include <algorithm>
#include <cctype>

namespace tankrusch::portal::cli {

namespace {

// Roff takes a backslash as an escape, a '-' as a hyphen (an option's dash must be "\-"),
// and a line beginning with '.' or '\'' as a request.
std::string roffText(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\\') {
            out += "\\e";
        } else if (c == '-') {
            out += "\\-";
        } else {
            out += c;
        }
    }
    return out;
}

// Wraps before escaping, so the width counts the characters a reader sees and not the added
// backslashes.
std::string roffLines(std::string_view text) {
    std::string out;
    std::string wrapped = wrappedText(text, 0, 0);
    std::size_t start = 0;
    while (start < wrapped.size()) {
        std::size_t end = wrapped.find('\n', start);
        if (end == std::string::npos) end = wrapped.size();
        std::string_view line(wrapped.data() + start, end - start);
        // The zero-width "\&" keeps a leading dot or quote from being read as a request. It is
        // added outside roffText, which would escape its backslash: "'forwarded" becomes
        // "\&'forwarded".
        if (line.starts_with('.') || line.starts_with('\'')) out += "\\&";
        out += roffText(line);
        out += '\n';
        start = end + 1;
    }
    return out;
}

// The help text as a sentence: a capital first, a full stop last. A first word that is a
// value ("sqlite:PATH", "starttls") keeps its case.
std::string sentence(std::string text) {
    // Without a separator find_first_of gives npos and the whole text is the first word.
    const std::string firstWord = text.substr(0, text.find_first_of(" ,;"));
    const bool value = firstWord == "starttls" || firstWord.find(':') != std::string::npos;
    // The cast to unsigned char is needed because toupper is undefined for negative values, which
    // a byte above 127 can be.
    if (!text.empty() && !value)
        text[0] = static_cast<char>(std::toupper(static_cast<unsigned char>(text[0])));
    if (!text.empty() && text.back() != '.') text += '.';
    return text;
}

// Tells whether a line of the file begins with the variable and "=". A commented "#NAME=value" or
// a longer name that ends in this one does not count, as the match must stand at the start of the
// file or right after a line break.
bool assigns(std::string_view file, const std::string& variable) {
    const std::string line = variable + "=";
    for (std::size_t at = file.find(line); at != std::string_view::npos;
         at = file.find(line, at + 1)) {
        if (at == 0 || file[at - 1] == '\n') return true;
    }
    return false;
}

}  // namespace

// Goes word by word and breaks a line only before a word, so runs of blanks shrink to one. The
// column is counted in bytes.
std::string wrappedText(std::string_view text, std::size_t start, std::size_t indent,
                        std::size_t width) {
    std::string out;
    std::size_t column = start;
    bool lineEmpty = true;
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == ' ') {
            ++at;
            continue;
        }
        std::size_t end = text.find(' ', at);
        if (end == std::string_view::npos) end = text.size();
        std::string_view word = text.substr(at, end - at);
        at = end;
        // The 1 is the blank before the word, and a line may fill the width exactly. With width
        // 10, "alpha beta gamma" keeps "alpha beta" together (5 + 1 + 4 = 10) and moves "gamma"
        // down (10 + 1 + 5 = 16). The first word of a line is never moved, which keeps an overlong
        // word from breaking for ever.
        if (!lineEmpty && column + 1 + word.size() > width) {
            out += '\n';
            out += std::string(indent, ' ');
            column = indent;
            lineEmpty = true;
        }
        if (!lineEmpty) {
            out += ' ';
            ++column;
        }
        out += word;
        column += word.size();
        lineEmpty = false;
    }
    return out;
}

std::string manPageOptions(const std::vector<OptionDefinition>& definitions) {
    std::string out;
    for (const OptionDefinition& definition : definitions) {
        out += ".TP\n";
        if (definition.valueName.empty()) {
            out += ".B " + roffText("--" + definition.name) + "\n";
        } else {
            // BI sets its arguments in bold and italic by turns and joins them without a gap, so
            // the blank before the value's name stands inside the quotes: .BI \-\-port " PORT".
            out += ".BI " + roffText("--" + definition.name) + " \" " +
                   roffText(definition.valueName) + "\"\n";
        }
        std::string text = sentence(definition.help);
        if (!definition.defaultText.empty()) text += " Default: " + definition.defaultText + ".";
        // The same test as in Options::parse, so the page names a variable only where one is read.
        if (definition.setting && !definition.valueName.empty())
            text += " Environment: " + environmentName(definition.name) + ".";
        // Help, default and variable are joined first and then wrapped and escaped as one
        // paragraph.
        out += roffLines(text);
    }
    return out;
}

std::string settingsFileEntries(const std::vector<OptionDefinition>& definitions,
                                std::string_view existing) {
    std::string out;
    for (const OptionDefinition& definition : definitions) {
        // Flags and options that are not settings are never read from the environment, so a line
        // for them would have no effect.
        if (!definition.setting || definition.valueName.empty()) continue;
        const std::string variable = environmentName(definition.name);
        if (assigns(existing, variable)) continue;
        std::string text = sentence(definition.help);
        if (!definition.defaultText.empty()) text += " Default: " + definition.defaultText + ".";
        if (!out.empty()) out += '\n';
        // Two columns are kept free for the "# " put before each line, so 78 + 2 stays within 80.
        std::string comment = wrappedText(text, 0, 0, textWidth - 2);
        // The "<=" lets an empty comment still give one "# " line. After the last line the
        // position is size + 1, which ends the loop.
        for (std::size_t at = 0; at <= comment.size();) {
            std::size_t end = std::min(comment.find('\n', at), comment.size());
            out += "# " + comment.substr(at, end - at) + "\n";
            at = end + 1;
        }
        // Without an example a default of one word is the value to show.
        std::string value = definition.example;
        // A default such as "a quarter of the processors, at least 2" describes a value and cannot
        // be one, so the line then ends at "=".
        if (value.empty() && definition.defaultText.find(' ') == std::string::npos)
            value = definition.defaultText;
        out += "#" + variable + "=" + value + "\n";
    }
    return out;
}

// Copies what stands before and after the first line that equals the marker. A marker with blanks
// around it or inside a longer line does not match, and later marker lines stay as they are.
std::string withMarkerReplaced(std::string_view templateText, std::string_view marker,
                               std::string_view replacement) {
    std::size_t start = 0;
    while (start < templateText.size()) {
        std::size_t end = templateText.find('\n', start);
        std::size_t lineEnd = end == std::string_view::npos ? templateText.size() : end;
        if (templateText.substr(start, lineEnd - start) == marker) {
            std::string out(templateText.substr(0, start));
            out += replacement;
            // Keeps the next template line from being joined to the replacement. An empty
            // replacement removes the marker's line altogether.
            if (!replacement.empty() && !replacement.ends_with('\n')) out += '\n';
            if (end != std::string_view::npos) out += templateText.substr(end + 1);
            return out;
        }
        if (end == std::string_view::npos) break;
        start = end + 1;
    }
    return std::string(templateText);
}

}  // namespace tankrusch::portal::cli
