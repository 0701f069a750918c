// SPDX-License-Identifier: GPL-3.0-or-later
// A club's own text as HTML: plain text with a few marks, every character of it escaped.
//
//   an empty line           starts a new paragraph
//   "- " at a line's start  an item of a list
//   **words**               bold
//   [words](/path)          a link to a page of the site, or to an https:// or mailto:
//                           address; any other target is shown as text
//
// Nothing else is taken as markup, so no text can add an element, an attribute or a script
// to a page.
#pragma once

#include <string>
#include <string_view>

namespace tankrusch::portal::web {

std::string markedHtml(std::string_view text);

}  // namespace tankrusch::portal::web
