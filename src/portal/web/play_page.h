// SPDX-License-Identifier: GPL-3.0-or-later
// /spela: the game in the browser, a page of the site, and the files it loads (the game's
// WebAssembly and its JavaScript, the page's script and stylesheet); /spela/spelet: a listed
// score's game played live from its record by the WebAssembly replay, the video its download. The
// files carry their build's version in the query of every address the page names, so they are
// cached for good; the page itself is not. Only this page may run scripts and compile WebAssembly.
#pragma once

#include <string>

#include "portal/http/http_request.h"
#include "portal/http/http_response.h"
#include "portal/service/builds.h"
#include "portal/service/records.h"
#include "portal/service/scores.h"
#include "portal/web/page_writer.h"

namespace tankrusch::portal::web {

class PlayPage {
  public:
    PlayPage(ScoreService& scores, RecordStore& records, const PageWriter& writer);

    void page(const HttpRequest& request, HttpResponse& response) const;
    void gameScript(const HttpRequest& request, HttpResponse& response) const;
    void gameWasm(const HttpRequest& request, HttpResponse& response) const;
    void pageScript(const HttpRequest& request, HttpResponse& response) const;
    void pageStyle(const HttpRequest& request, HttpResponse& response) const;
    // A listed score's game in the player, its record (?score=ID), the player's files.
    void watchPage(const HttpRequest& request, HttpResponse& response) const;
    void record(const HttpRequest& request, HttpResponse& response) const;
    void watchScript(const HttpRequest& request, HttpResponse& response) const;
    void watchWasm(const HttpRequest& request, HttpResponse& response) const;
    void watchPageScript(const HttpRequest& request, HttpResponse& response) const;

    // Whether this portal was built with the game for the browser.
    static bool hasGame();

  private:
    ScoreService& scores;
    RecordStore& records;
    const PageWriter& writer;
    std::string version;  // of the game's files and the page's own, as one
};

// Registers the portal's own game for the browser as a released build when the portal starts
// serving (the facts of its .wasm, which the page's client facts report), so that its scores
// are listed and verified as a desktop build's are; nothing when the portal has no such game.
void registerWebBuild(BuildRegistry& builds);

}  // namespace tankrusch::portal::web
