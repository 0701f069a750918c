// SPDX-License-Identifier: GPL-3.0-or-later
// The game's texts are Latin-1 bytes with CR LF line breaks; the page's are UTF-8.
#pragma once

#include <string>

namespace tankrusch {

std::string latin1ToUtf8(const std::string& latin1);
// A character outside Latin-1 becomes '?', as the desktop's dialogs do.
std::string utf8ToLatin1(const std::string& utf8);

}  // namespace tankrusch
