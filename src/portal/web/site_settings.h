// SPDX-License-Identifier: GPL-3.0-or-later
// What the operator tells the pages beyond the services' own settings.
#pragma once

#include <string>

namespace tankrusch::portal::web {

struct SiteSettings {
    std::string publicUrl = "http://127.0.0.1:8080";  // the portal as players reach it
    std::string downloadUrl;  // where the game is downloaded; the portal's /ladda-ner when empty
    // The operator's text for the version page: what the newer version brings. Paragraphs
    // are separated by an empty line.
    std::string versionNote;
    bool tls = false;  // the portal serves HTTPS itself
};

}  // namespace tankrusch::portal::web
