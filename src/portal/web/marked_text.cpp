// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/web/marked_text.h"

#include <vector>

namespace tankrusch::portal::web {

namespace {

// Turns text with a few marks into HTML. markedHtml cuts the text into lines and gathers them into
// paragraphs and lists, inline_ adds the bold and links within a line, and linkable decides which
// targets may become links. The visitor-facing text reaches the output only through escaped, and
// the tags are fixed strings; a new mark must keep to that.
std::string escaped(std::string_view text) {
    std::string out;
    for (char c : text) {
        switch (c) {
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            case '\'':
                out += "&#39;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

bool linkable(std::string_view target) {
    // The backslash is refused because browsers read "/\host" like "//host".
    if (target.empty() || target.find_first_of(" \t\n\"'<>\\") != std::string_view::npos)
        return false;
    // "//host" would leave the site: only a path of its own.
    if (target[0] == '/') return target.size() == 1 || target[1] != '/';
    return target.starts_with("https://") || target.starts_with("mailto:");
}

// One line's text with its bold and links.
std::string inline_(std::string_view text) {
    std::string out;
    bool bold = false;
    std::size_t at = 0;
    while (at < text.size()) {
        if (text.substr(at, 2) == "**") {
            // Bold opens only when another pair follows on the same line, so "2 ** 3" keeps its
            // stars.
            bool closes = bold || text.find("**", at + 2) != std::string_view::npos;
            if (closes) {
                out += bold ? "</strong>" : "<strong>";
                bold = !bold;
                at += 2;
                continue;
            }
        }
        if (text[at] == '[') {
            std::size_t close = text.find("](", at);
            std::size_t end = close == std::string_view::npos ? close : text.find(')', close);
            // Another "[" before the "](" leaves this one as text: in "[a [b](/c)" the link starts
            // at the second bracket.
            if (end != std::string_view::npos && text.find('[', at + 1) > close) {
                std::string_view words = text.substr(at + 1, close - at - 1);
                std::string_view target = text.substr(close + 2, end - close - 2);
                if (linkable(target) && !words.empty()) {
                    out += "<a href=\"" + escaped(target) + "\">" + escaped(words) + "</a>";
                    at = end + 1;
                    continue;
                }
            }
        }
        // Going byte by byte does not harm UTF-8, since escaped replaces only ASCII characters and
        // passes other bytes on in order.
        out += escaped(text.substr(at, 1));
        ++at;
    }
    // A link can swallow the closing pair, as in "**[a**](/b)", so bold may still be open here.
    if (bold) out += "</strong>";
    return out;
}

}  // namespace

std::string markedHtml(std::string_view text) {
    std::string html;
    std::vector<std::string_view> lines;
    // The "<=" gives even an empty text one line; after the last line, at is one past the size and
    // the loop ends.
    for (std::size_t at = 0; at <= text.size();) {
        std::size_t end = text.find('\n', at);
        if (end == std::string_view::npos) end = text.size();
        lines.push_back(text.substr(at, end - at));
        at = end + 1;
    }
    std::string paragraph;
    bool inList = false;
    auto endParagraph = [&] {
        if (!paragraph.empty()) html += "<p>" + paragraph + "</p>\n";
        paragraph.clear();
    };
    auto endList = [&] {
        if (inList) html += "</ul>\n";
        inList = false;
    };
    for (std::string_view line : lines) {
        std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string_view::npos) {
            endParagraph();
            endList();
            continue;
        }
        if (line.substr(first, 2) == "- ") {
            // The paragraph is closed before the list opens, as HTML allows no list inside a
            // paragraph.
            endParagraph();
            if (!inList) html += "<ul>\n";
            inList = true;
            html += "<li>" + inline_(line.substr(first + 2)) + "</li>\n";
            continue;
        }
        // A plain line right after an item ends the list and starts a paragraph; it does not
        // continue the item.
        endList();
        paragraph += (paragraph.empty() ? "" : "<br>") + inline_(line);
    }
    // The text may end without an empty line, so whatever is still open is closed here.
    endParagraph();
    endList();
    return html;
}

}  // namespace tankrusch::portal::web
