// SPDX-License-Identifier: GPL-3.0-or-later
// The game hosted by the portal: "/ladda-ner" names the file offered with its size and
// SHA-256, "/ladda-ner/NAME" is the file. Before any file is kept the page leads to the front
// page, where the download links led before.
#pragma once

#include "portal/http/http_request.h"
#include "portal/http/http_response.h"
#include "portal/service/downloads.h"
#include "portal/web/page_writer.h"

namespace tankrusch::portal::web {

inline constexpr char downloadPath[] = "/ladda-ner";

class DownloadPages {
  public:
    DownloadPages(DownloadStore& downloads, const PageWriter& writer);

    // False when the path is not one of these: the caller answers it.
    bool handle(const HttpRequest& request, HttpResponse& response) const;

  private:
    void page(HttpResponse& response) const;
    void file(const std::string& name, HttpResponse& response) const;

    DownloadStore& downloads;
    const PageWriter& writer;
};

}  // namespace tankrusch::portal::web
