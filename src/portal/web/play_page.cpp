// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/web/play_page.h"

#include <ctemplate/template.h>

#include <cstdio>

#include "base/crc32.h"
#include "portal/web/listed_score.h"
#include "portal/web/site_assets.h"
#include "portal/web/web_game_files.h"

namespace tankrusch::portal::web {

namespace {

// Serves the browser game, the player for a listed score's recorded game, and the files both pages
// load. The constructor computes one version from the bytes of those files and both pages pass it
// to their templates, which is what lets serveFile allow caching for a year. The pages are written
// by PageWriter under the site's closed headers first, and setPlayHeaders then sets their own
// content policy. At startup, registerWebBuild separately registers the WebAssembly file's
// checksum and size.
constexpr std::string_view gameScriptName = "tankrusch-web.js";
constexpr std::string_view gameWasmName = "tankrusch-web.wasm";
constexpr std::string_view watchScriptName = "tankrusch-watch.js";
constexpr std::string_view watchWasmName = "tankrusch-watch.wasm";

// The CRC-32 of every file the page loads: a new build of any of them is a new version.
std::string filesVersion() {
    // One checksum over all the files joined together: a change in the watch player's script also
    // gives the game page a new version. A file the page starts to load must be added to this
    // list, or browsers keep their cached copy after it changes.
    std::string all;
    for (std::string_view part :
         {webGameFile(gameScriptName), webGameFile(gameWasmName), webGameFile(watchScriptName),
          webGameFile(watchWasmName), siteAsset("spela.js"), siteAsset("spela.css"),
          siteAsset("spela-spelet.js")})
        all.append(part);
    // Eight hexadecimal digits and the terminating null. The zero padding keeps the length fixed:
    // a checksum of 0x1a2b becomes "00001a2b".
    char text[9];
    std::snprintf(text, sizeof text, "%08x",
                  crc32({reinterpret_cast<const std::uint8_t*>(all.data()), all.size()}));
    return text;
}

// What the page may load and do: its own scripts, WebAssembly compiled from its own files,
// requests to this portal (the game's files, the registration). Every other page keeps
// script-src closed.
void setPlayHeaders(HttpResponse& response) {
    // 'wasm-unsafe-eval' permits compiling WebAssembly without permitting eval of JavaScript text.
    // Audio and video elements stay blocked here, as media-src is left out and falls back to
    // default-src 'none'.
    response.setHeader("Content-Security-Policy",
                       "default-src 'none'; script-src 'self' 'wasm-unsafe-eval'; "
                       "style-src 'self'; img-src 'self'; connect-src 'self'; "
                       "form-action 'self'; frame-ancestors 'none'; base-uri 'none'");
}

// A file of a version: cached for good, as its address changes with it.
void serveFile(HttpResponse& response, std::string_view bytes, std::string_view type) {
    // An empty view means the portal has no such file. Answering before the cache header is set
    // keeps the 404 from being stored for a year.
    if (bytes.empty()) return setPlainStatus(response, 404);
    setSiteHeaders(response);
    response.setHeader("Cache-Control", "public, max-age=31536000, immutable");
    response.setContent(std::string(bytes), type);
}

}  // namespace

PlayPage::PlayPage(ScoreService& scores, RecordStore& records, const PageWriter& writer)
    : scores(scores), records(records), writer(writer), version(filesVersion()) {}

bool PlayPage::hasGame() {
    return !webGameFile(gameWasmName).empty() && !webGameFile(gameScriptName).empty();
}

void PlayPage::page(const HttpRequest&, HttpResponse& response) const {
    ctemplate::TemplateDictionary page("spela");
    page.SetValue("VERSION", version);
    page.SetValue("DOWNLOAD_URL", writer.downloadUrl());
    page.ShowSection(hasGame() ? "GAME" : "NO_GAME");
    writer.write(response, "spela.tpl", "Spela i webbläsaren", page);
    // Has to follow write, which sets the site's closed policy on the same response; in the other
    // order the game's scripts would be blocked. Without the game the page keeps the closed
    // policy.
    if (hasGame()) setPlayHeaders(response);
}

void registerWebBuild(BuildRegistry& builds) {
    const std::string_view wasm = webGameFile(gameWasmName);
    if (wasm.empty()) return;
    // Taken over the .wasm bytes alone, unlike filesVersion, which mixes in the scripts and the
    // stylesheet.
    const std::uint32_t checksum =
        crc32({reinterpret_cast<const std::uint8_t*>(wasm.data()), wasm.size()});
    builds.add(checksum, static_cast<std::uint32_t>(wasm.size()), std::string(gameWasmName));
}

void PlayPage::gameScript(const HttpRequest&, HttpResponse& response) const {
    serveFile(response, webGameFile(gameScriptName), "text/javascript; charset=utf-8");
}

void PlayPage::gameWasm(const HttpRequest&, HttpResponse& response) const {
    serveFile(response, webGameFile(gameWasmName), "application/wasm");
}

void PlayPage::pageScript(const HttpRequest&, HttpResponse& response) const {
    serveFile(response, siteAsset("spela.js"), "text/javascript; charset=utf-8");
}

void PlayPage::pageStyle(const HttpRequest&, HttpResponse& response) const {
    serveFile(response, siteAsset("spela.css"), "text/css; charset=utf-8");
}

void PlayPage::watchPage(const HttpRequest& request, HttpResponse& response) const {
    std::optional<ScoreEntry> entry = listedScore(scores, request);
    // The record is looked up only once the score is known to be listed. An unlisted score and a
    // listed one without a record get the same 404, so the answer does not tell them apart.
    if (!entry || !records.find(entry->id)) {
        return writer.notice(response, "Spelet finns inte", {"Det finns inget sådant spel."},
                             "Till topplistan", "/", 404);
    }
    ctemplate::TemplateDictionary page("spela-spelet");
    page.SetValue("VERSION", version);
    page.SetValue("NAME", entry->displayName);
    page.SetValue("SCORE", std::to_string(entry->facts.score));
    page.SetValue("SCORE_ID", std::to_string(entry->id));
    page.ShowSection(hasGame() ? "PLAYER" : "NO_PLAYER");
    writer.write(response, "spela-spelet.tpl", "Se spelet", page);
    if (hasGame()) setPlayHeaders(response);
}

void PlayPage::record(const HttpRequest& request, HttpResponse& response) const {
    std::optional<ScoreEntry> entry = listedScore(scores, request);
    std::optional<std::string> bytes = entry ? records.find(entry->id) : std::nullopt;
    if (!bytes) return setPlainStatus(response, 404);
    // This address names a score, not a build version, so it does not go through serveFile and is
    // cached for one day (86400 seconds) instead of a year.
    setSiteHeaders(response);
    // A score's record never changes once taken.
    response.setHeader("Cache-Control", "public, max-age=86400");
    response.setContent(std::move(*bytes), "application/octet-stream");
}

void PlayPage::watchScript(const HttpRequest&, HttpResponse& response) const {
    serveFile(response, webGameFile(watchScriptName), "text/javascript; charset=utf-8");
}

void PlayPage::watchWasm(const HttpRequest&, HttpResponse& response) const {
    serveFile(response, webGameFile(watchWasmName), "application/wasm");
}

void PlayPage::watchPageScript(const HttpRequest&, HttpResponse& response) const {
    serveFile(response, siteAsset("spela-spelet.js"), "text/javascript; charset=utf-8");
}

}  // namespace tankrusch::portal::web
