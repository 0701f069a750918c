// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/web/site_assets.h"

#include <ctemplate/template.h>

#include <cstddef>
#include <mutex>
#include <stdexcept>
#include <string>

#include "portal/web/site_asset_table.h"

namespace tankrusch::portal::web {

// Finds built-in files by a plain scan of siteAssetTable and hands the templates among them to the
// template engine. siteAsset returns a view into the table's own bytes, not a copy; its length
// comes from the entry, so do not count on a terminating zero. An unknown name gives an empty
// view.
std::string_view siteAsset(std::string_view name) {
    for (std::size_t i = 0; i < siteAssetCount; ++i) {
        const SiteAssetEntry& entry = siteAssetTable[i];
        if (entry.name == name) return {reinterpret_cast<const char*>(entry.bytes), *entry.size};
    }
    return {};
}

void loadSiteTemplates() {
    static std::once_flag once;
    // A throw leaves the flag unset, so a later call tries again; callers arriving during the
    // first run wait for it.
    std::call_once(once, [] {
        for (std::size_t i = 0; i < siteAssetCount; ++i) {
            const SiteAssetEntry& entry = siteAssetTable[i];
            if (!entry.name.ends_with(".tpl")) continue;
            std::string name(entry.name);
            std::string text(reinterpret_cast<const char*>(entry.bytes), *entry.size);
            // A template the engine refuses is a fault of the build, not of any request.
            if (!ctemplate::StringToTemplateCache(name, text, ctemplate::STRIP_WHITESPACE))
                throw std::logic_error("the page template " + name + " does not parse");
        }
    });
}

}  // namespace tankrusch::portal::web
