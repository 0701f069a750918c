// SPDX-License-Identifier: GPL-3.0-or-later
// Bytes kept in a text column: both engines store text the same way.
#pragma once

#include <string>
#include <string_view>

namespace tankrusch::portal {

std::string toBase64(std::string_view bytes);
// Throws std::runtime_error when the text is not base64.
std::string fromBase64(const std::string& text);

}  // namespace tankrusch::portal
