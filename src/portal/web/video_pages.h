// SPDX-License-Identifier: GPL-3.0-or-later
// "Se spelet": the page of a listed score's video ("/spelet?score=ID"), the video itself
// ("/spelet.webm?score=ID") and the picture shown before it plays ("/spelet.png?score=ID"),
// for the games the portal rendered and kept.
#pragma once

#include <mutex>
#include <string>
#include <unordered_map>

#include "portal/http/http_request.h"
#include "portal/http/http_response.h"
#include "portal/service/list_changes.h"
#include "portal/service/records.h"
#include "portal/service/scores.h"
#include "portal/service/video_poster.h"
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
    // Without a `poster` the page shows the video without a picture before it.
    VideoPages(ScoreService& scores, VideoStore& videos, RecordStore& records, ListChanges& changes,
               const PageWriter& writer, VideoPoster* poster);

    void page(const HttpRequest& request, HttpResponse& response) const;
    void video(const HttpRequest& request, HttpResponse& response) const;
    void poster(const HttpRequest& request, HttpResponse& response) const;

  private:
    // The listed score the request names, when it has a video.
    std::optional<ScoreEntry> shown(const HttpRequest& request) const;
    void missing(HttpResponse& response) const;

    ScoreService& scores;
    VideoStore& videos;
    RecordStore& records;
    ListChanges& changes;
    const PageWriter& writer;
    VideoPoster* painter;

    // The pages of the videos asked for lately, each while the lists' version is the one it
    // was made at: a name, a score's state or a deleted video all change that version.
    struct Kept {
        long long version = 0;
        HttpResponse response;
    };
    static constexpr std::size_t keptPages = 64;
    mutable std::mutex keptLock;
    mutable std::unordered_map<long long, Kept> kept;
    // The posters drawn so far: a video, once rendered, never changes, and drawing one again
    // means playing its game up to the video's start.
    mutable std::mutex postersLock;
    mutable std::unordered_map<long long, std::string> posters;
};

}  // namespace tankrusch::portal::web
