// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/web/download_pages.h"

#include <cstdio>

#include "portal/web/dates.h"

namespace tankrusch::portal::web {

// Answers the download page and the files below it. The path is judged before the method, so a
// foreign path is left to the caller while a known one with a wrong method gets 405. The page is
// built from the latest file's details, but a file is fetched by the name in its address, whether
// or not it is the latest.
DownloadPages::DownloadPages(DownloadStore& downloads, const PageWriter& writer)
    : downloads(downloads), writer(writer) {}

bool DownloadPages::handle(const HttpRequest& request, HttpResponse& response) const {
    const std::string prefix = std::string(downloadPath) + "/";
    bool isPage = request.path == downloadPath;
    // The prefix ends in a slash, so "/ladda-nerx" is not taken, while "/ladda-ner/" goes to file
    // with an empty name.
    if (!isPage && !request.path.starts_with(prefix)) return false;
    if (request.method != "GET" && request.method != "HEAD") {
        setPlainStatus(response, 405);
        response.setHeader("Allow", "GET");
        return true;
    }
    if (isPage) {
        page(response);
    } else {
        file(request.path.substr(prefix.size()), response);
    }
    return true;
}

void DownloadPages::page(HttpResponse& response) const {
    std::optional<DownloadInfo> offered = downloads.latest();
    if (!offered) {
        response.status = 303;
        setSiteHeaders(response);
        response.setHeader("Location", "/");
        return;
    }
    ctemplate::TemplateDictionary page("download");
    page.SetValue("NAME", offered->name);
    char megabytes[32];
    // Dividing by a floating-point number keeps the fraction: 1572864 bytes show as "1.5".
    std::snprintf(megabytes, sizeof megabytes, "%.1f", offered->size / (1024.0 * 1024.0));
    page.SetValue("SIZE", megabytes);
    page.SetValue("SHA256", offered->sha256);
    page.SetValue("ADDED", isoDate(offered->addedAt));
    writer.write(response, "download.tpl", "Ladda ner spelet", page);
}

void DownloadPages::file(const std::string& name, HttpResponse& response) const {
    // The name comes from the address, so it is checked before the store is asked; a refused name
    // and an unknown one end in the same 404.
    std::optional<std::string> bytes =
        downloadNameValid(name) ? downloads.bytes(name) : std::nullopt;
    if (!bytes) {
        writer.notice(response, "Filen finns inte", {"Det finns ingen sådan fil att ladda ner."},
                      "Ladda ner spelet", downloadPath, 404);
        return;
    }
    response.status = 200;
    setSiteHeaders(response);
    // A kept file never changes under its name's checksum; a new one is a new download.
    response.setHeader("Cache-Control", "public, max-age=3600");
    response.setHeader("Content-Disposition", "attachment; filename=\"" + name + "\"");
    response.setContent(std::move(*bytes), "application/octet-stream");
}

}  // namespace tankrusch::portal::web
