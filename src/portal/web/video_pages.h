// SPDX-License-Identifier: GPL-3.0-or-later
// "Se spelet": the page of a listed score's video ("/spelet?score=ID") and the video itself
// ("/spelet.webm?score=ID"), for the games the portal rendered and kept.
#pragma once

#include <mutex>
#include <unordered_map>

#include "portal/http/http_request.h"
#include "portal/http/http_response.h"
#include "portal/service/list_changes.h"
#include "portal/service/scores.h"
#include "portal/service/videos.h"
#include "portal/web/page_writer.h"

namespace tankrusch::portal::web {

// Answers a request for the video of a score, whole or the part its Range asks for, read
// from the store in pieces as the connection takes them; false, having answered nothing,
// when the score has no video. Whether the score may be shown is the caller's to decide.
bool serveVideo(VideoStore& videos, long long scoreId, const HttpRequest& request,
                HttpResponse& response);

class VideoPages {
  public:
    VideoPages(ScoreService& scores, VideoStore& videos, ListChanges& changes,
               const PageWriter& writer);

    void page(const HttpRequest& request, HttpResponse& response) const;
    void video(const HttpRequest& request, HttpResponse& response) const;

  private:
    // The listed score the request names, when it has a video.
    std::optional<ScoreEntry> shown(const HttpRequest& request) const;
    void missing(HttpResponse& response) const;

    ScoreService& scores;
    VideoStore& videos;
    ListChanges& changes;
    const PageWriter& writer;

    // The pages of the videos asked for lately, each while the lists' version is the one it
    // was made at: a name, a score's state or a deleted video all change that version.
    struct Kept {
        long long version = 0;
        HttpResponse response;
    };
    static constexpr std::size_t keptPages = 64;
    mutable std::mutex keptLock;
    mutable std::unordered_map<long long, Kept> kept;
};

}  // namespace tankrusch::portal::web
