// SPDX-License-Identifier: GPL-3.0-or-later
// Text helpers of the services. The database and the web pages hold UTF-8; the game sends
// Latin-1 bytes, which are turned into UTF-8 where they come in.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tankrusch::portal {

std::string latin1ToUtf8(std::string_view latin1);
// Nothing when the text is not valid UTF-8 or has a character beyond Latin-1.
std::optional<std::string> utf8ToLatin1(std::string_view utf8);
// Characters (code points) of valid UTF-8; nothing when it is not valid.
std::optional<std::size_t> utf8Length(std::string_view utf8);
// ASCII letters folded to lower case, the rest unchanged: how two e-mail addresses compare.
std::string foldCase(std::string_view text);
// True when the text has a control character (below 0x20 or 0x7F).
bool hasControlCharacter(std::string_view text);
// True when valid UTF-8 text has a C0 or C1 control character (U+0000–U+001F,
// U+007F–U+009F) or one that changes the direction of the text around it (the bidi marks,
// embeddings, overrides and isolates), an invisible format character (zero widths, soft
// hyphen, byte order mark, tags), a line or paragraph separator or a blank filler: any of
// them could make a name read as something else on a page, in a mail or in the operator's
// terminal.
bool hasControlOrBidi(std::string_view utf8);
// The text as a terminal or a log may show it: each byte of a control character (C0, DEL and
// C1, which an 8-bit terminal reads as commands even inside UTF-8), of a blank when
// `escapeBlanks`, of a line feed unless `keepLines`, and of what is not UTF-8, written as
// %XX.
std::string printableText(std::string_view text, bool keepLines = false, bool escapeBlanks = false);

}  // namespace tankrusch::portal
