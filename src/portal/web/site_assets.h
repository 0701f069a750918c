// SPDX-License-Identifier: GPL-3.0-or-later
// The pages' templates and their stylesheet, built into the program so that an installed
// portal needs no data folder.
#pragma once

#include <string_view>

namespace tankrusch::portal::web {

// A file of the assets folder by name ("index.tpl", "style.css"); empty when there is none.
std::string_view siteAsset(std::string_view name);

// The game's 32-pixel icon from resources/, the site's icon.
inline constexpr std::string_view siteIconAsset = "140-32.png";

// Registers every template with the template engine's cache under its file name; the first
// call does it, later ones return at once.
void loadSiteTemplates();

}  // namespace tankrusch::portal::web
