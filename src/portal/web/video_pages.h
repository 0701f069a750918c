// SPDX-License-Identifier: GPL-3.0-or-later
// "Se spelet": the page of a listed score's video ("/spelet?score=ID") and the video itself
// ("/spelet.webm?score=ID"), for the games the portal rendered and kept.
#pragma once

#include "portal/http/http_request.h"
#include "portal/http/http_response.h"
#include "portal/service/scores.h"
#include "portal/service/videos.h"
#include "portal/web/page_writer.h"

namespace tankrusch::portal::web {

class VideoPages {
  public:
    VideoPages(ScoreService& scores, VideoStore& videos, const PageWriter& writer);

    void page(const HttpRequest& request, HttpResponse& response) const;
    void video(const HttpRequest& request, HttpResponse& response) const;

  private:
    // The listed score the request names, when it has a video.
    std::optional<ScoreEntry> shown(const HttpRequest& request) const;
    void missing(HttpResponse& response) const;

    ScoreService& scores;
    VideoStore& videos;
    const PageWriter& writer;
};

// Answers with a kept video, whole or the part the browser's Range asks for.
void answerVideo(const HttpRequest& request, HttpResponse& response, std::string video);

}  // namespace tankrusch::portal::web
