// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/http/percent_decoding.h"

#include "base/hex.h"

namespace tankrusch::portal {
// Decodes in one left-to-right pass over the input, so a decoded byte is never taken for the start
// of another escape: "%2541" gives "%41".
std::string percentDecoded(std::string_view text, bool plusIsBlank) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        char c = text[i];
        if (c == '+' && plusIsBlank) {
            out += ' ';
        } else if (c == '%' && i + 2 < text.size() && hexDigitValue(text[i + 1]) >= 0 &&
                   hexDigitValue(text[i + 2]) >= 0) {
            out += static_cast<char>(hexDigitValue(text[i + 1]) * 16 + hexDigitValue(text[i + 2]));
            // Lands on the second digit; the loop's ++i then leaves it.
            i += 2;
        } else {
            // A '%' cut short comes here too: "%4" stays "%4".
            out += c;
        }
    }
    return out;
}

}  // namespace tankrusch::portal
