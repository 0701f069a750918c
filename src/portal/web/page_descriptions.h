// SPDX-License-Identifier: GPL-3.0-or-later
// The sentence a search engine shows under each page's title (the page's meta description).
#pragma once

#include <string_view>

namespace tankrusch::portal::web {

// The description of the page made from the template `templateName`; the site's own for a
// template that has none of its own.
std::string_view pageDescription(std::string_view templateName);

}  // namespace tankrusch::portal::web
