// SPDX-License-Identifier: GPL-3.0-or-later
// The pages without a form: the competition rules ("/regler.htm"), what the portal keeps of
// a player and why ("/personuppgifter.htm"), the newer version ("/version.htm?gameid=N", the
// operator's text), the stylesheet, the site's icon (the game's own, which browsers ask for as
// "/favicon.ico"), "/robots.txt", and the pages of an address that leads nowhere (404) or of
// a method the address does not take (405).
#pragma once

#include <string>
#include <vector>

#include "portal/http/http_request.h"
#include "portal/http/http_response.h"
#include "portal/web/page_writer.h"
#include "portal/web/site_settings.h"

namespace tankrusch::portal::web {

class InfoPages {
  public:
    InfoPages(const SiteSettings& settings, int gameVersion, const PageWriter& writer);

    void rules(const HttpRequest& request, HttpResponse& response) const;
    void privacy(const HttpRequest& request, HttpResponse& response) const;
    void version(const HttpRequest& request, HttpResponse& response) const;
    void stylesheet(const HttpRequest& request, HttpResponse& response) const;
    void icon(const HttpRequest& request, HttpResponse& response) const;
    void robots(const HttpRequest& request, HttpResponse& response) const;
    void notFound(const HttpRequest& request, HttpResponse& response) const;
    // `allowed`: the methods the address takes, for the Allow header.
    void notAllowed(HttpResponse& response, const std::string& allowed) const;

  private:
    std::vector<std::string> noteParagraphs;
    int gameVersion;
    const PageWriter& writer;
};

}  // namespace tankrusch::portal::web
