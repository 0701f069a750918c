// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/web/video_pages.h"

#include "portal/http/byte_range.h"
#include "portal/web/listed_score.h"

namespace tankrusch::portal::web {

VideoPages::VideoPages(ScoreService& scores, VideoStore& videos, const PageWriter& writer)
    : scores(scores), videos(videos), writer(writer) {}

std::optional<ScoreEntry> VideoPages::shown(const HttpRequest& request) const {
    return listedScore(scores, request);
}

void VideoPages::missing(HttpResponse& response) const {
    writer.notice(response, "Spelet finns inte", {"Det finns ingen video av det spelet."},
                  "Till topplistan", "/", 404);
}

void VideoPages::page(const HttpRequest& request, HttpResponse& response) const {
    std::optional<ScoreEntry> entry = shown(request);
    if (!entry || !videos.find(entry->id)) return missing(response);
    ctemplate::TemplateDictionary page("video");
    page.SetValue("NAME", entry->displayName);
    page.SetValue("SCORE", std::to_string(entry->facts.score));
    page.SetValue("SCORE_ID", std::to_string(entry->id));
    writer.write(response, "video.tpl", "Se spelet", page);
}

void VideoPages::video(const HttpRequest& request, HttpResponse& response) const {
    std::optional<ScoreEntry> entry = shown(request);
    std::optional<std::string> video = entry ? videos.find(entry->id) : std::nullopt;
    if (!video) return missing(response);
    // A video, once rendered, never changes.
    response.setHeader("Cache-Control", "public, max-age=86400");
    response.setHeader("Accept-Ranges", "bytes");
    std::size_t size = video->size();
    // A part asked "if the file is still this one" is not known to be: the whole answers it.
    ByteRange range =
        request.header("If-Range").empty() ? byteRange(request.header("Range"), size) : ByteRange{};
    switch (range.answer) {
        case ByteRange::Answer::whole:
            response.status = 200;
            response.setContent(std::move(*video), "video/webm");
            return;
        case ByteRange::Answer::part:
            response.status = 206;
            response.setHeader("Content-Range", "bytes " + std::to_string(range.first) + "-" +
                                                    std::to_string(range.last) + "/" +
                                                    std::to_string(size));
            response.setContent(video->substr(range.first, range.last - range.first + 1),
                                "video/webm");
            return;
        case ByteRange::Answer::unsatisfiable:
            setPlainStatus(response, 416);
            response.setHeader("Content-Range", "bytes */" + std::to_string(size));
            return;
    }
}

}  // namespace tankrusch::portal::web
