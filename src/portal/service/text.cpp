// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/service/text.h"

namespace tankrusch::portal {

namespace {

// The code point starting at text[at], and how many bytes it takes; nothing when the bytes
// there are not the shortest UTF-8 form of a code point.
std::optional<std::pair<char32_t, std::size_t>> decodeAt(std::string_view text, std::size_t at) {
    auto byte = [&](std::size_t i) { return static_cast<unsigned char>(text[i]); };
    unsigned char lead = byte(at);
    if (lead < 0x80) return std::pair<char32_t, std::size_t>{lead, 1};
    std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 0;
    if (length == 0 || lead > 0xF4 || at + length > text.size()) return std::nullopt;
    char32_t value = lead & (0x7F >> length);
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(at + i) & 0xC0) != 0x80) return std::nullopt;
        value = (value << 6) | (byte(at + i) & 0x3F);
    }
    static constexpr char32_t shortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (value < shortest[length] || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return std::nullopt;
    }
    return std::pair<char32_t, std::size_t>{value, length};
}

}  // namespace

std::string latin1ToUtf8(std::string_view latin1) {
    std::string out;
    out.reserve(latin1.size());
    for (char c : latin1) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x80) {
            out += c;
        } else {
            out += static_cast<char>(0xC0 | (byte >> 6));
            out += static_cast<char>(0x80 | (byte & 0x3F));
        }
    }
    return out;
}

std::optional<std::string> utf8ToLatin1(std::string_view utf8) {
    std::string out;
    for (std::size_t at = 0; at < utf8.size();) {
        auto decoded = decodeAt(utf8, at);
        if (!decoded || decoded->first > 0xFF) return std::nullopt;
        out += static_cast<char>(decoded->first);
        at += decoded->second;
    }
    return out;
}

std::optional<std::size_t> utf8Length(std::string_view utf8) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < utf8.size(); ++count) {
        auto decoded = decodeAt(utf8, at);
        if (!decoded) return std::nullopt;
        at += decoded->second;
    }
    return count;
}

std::string foldCase(std::string_view text) {
    std::string out(text);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool hasControlCharacter(std::string_view text) {
    for (char c : text) {
        auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) return true;
    }
    return false;
}

namespace {

// Characters that steer or hide text rather than show it: controls, the direction marks,
// embeddings and isolates, the invisible format characters (zero widths, the soft hyphen,
// the byte order mark, the tag block that spells hidden text), the line and paragraph
// separators that break a mail or terminal line, and the fillers that show as blank.
bool steersOrHides(char32_t c) {
    return c < 0x20 || (c >= 0x7F && c <= 0x9F) || c == 0x00AD || c == 0x061C ||
           (c >= 0x115F && c <= 0x1160) || (c >= 0x200B && c <= 0x200F) ||
           (c >= 0x2028 && c <= 0x202E) || (c >= 0x2060 && c <= 0x206F) || c == 0x3164 ||
           c == 0xFEFF || c == 0xFFA0 || (c >= 0xFFF9 && c <= 0xFFFB) ||
           (c >= 0xE0000 && c <= 0xE007F);
}

}  // namespace

bool hasControlOrBidi(std::string_view utf8) {
    for (std::size_t at = 0; at < utf8.size();) {
        auto decoded = decodeAt(utf8, at);
        if (!decoded || steersOrHides(decoded->first)) return true;
        at += decoded->second;
    }
    return false;
}

std::string printableText(std::string_view text, bool keepLines, bool escapeBlanks) {
    std::string out;
    out.reserve(text.size());
    auto escape = [&out](std::string_view bytes) {
        static constexpr char digits[] = "0123456789ABCDEF";
        for (unsigned char byte : bytes) {
            out += '%';
            out += digits[byte >> 4];
            out += digits[byte & 15];
        }
    };
    for (std::size_t at = 0; at < text.size();) {
        auto decoded = decodeAt(text, at);
        std::size_t length = decoded ? decoded->second : 1;
        char32_t c = decoded ? decoded->first : 0;
        bool control = c < 0x20 || (c >= 0x7F && c <= 0x9F);
        if (!decoded || (control && !(keepLines && c == '\n')) || (escapeBlanks && c == ' '))
            escape(text.substr(at, length));
        else
            out += text.substr(at, length);
        at += length;
    }
    return out;
}

}  // namespace tankrusch::portal
