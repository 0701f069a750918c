// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/web/video_pages.h"

#include <algorithm>
#include <memory>
#include <stdexcept>

#include "portal/http/byte_range.h"
#include "portal/web/listed_score.h"

namespace tankrusch::portal::web {

// Answers the three requests about one listed score's video: the HTML page, the video bytes and
// the still picture before it. Each handler resolves the score first and gives the same 404 notice
// when the score or its video is absent. Pages and posters are kept in two maps, each behind its
// own mutex because handlers share this object across threads. The video itself is not held here:
// serveVideo works out the range and hands the response a body that reads pieces from the store
// while it is being sent.
VideoPages::VideoPages(ScoreService& scores, VideoStore& videos, RecordStore& records,
                       ListChanges& changes, const PageWriter& writer, VideoPoster* poster)
    : scores(scores),
      videos(videos),
      records(records),
      changes(changes),
      writer(writer),
      painter(poster) {}

// Checks the score only; callers find out for themselves whether a video exists, through
// videos.size or serveVideo.
std::optional<ScoreEntry> VideoPages::shown(const HttpRequest& request) const {
    return listedScore(scores, request);
}

void VideoPages::missing(HttpResponse& response) const {
    writer.notice(response, "Spelet finns inte", {"Det finns ingen video av det spelet."},
                  "Till topplistan", "/", 404);
}

void VideoPages::page(const HttpRequest& request, HttpResponse& response) const {
    // Read before the score is looked up: if the list changes while the page is being made, the
    // page is kept under the old version and the next request makes it anew.
    long long version = changes.version();
    if (std::optional<long long> id = namedScore(request)) {
        std::lock_guard<std::mutex> hold(keptLock);
        auto found = kept.find(*id);
        if (found != kept.end() && found->second.version == version) {
            // Copied while the lock is held, since another thread may clear the map once it is
            // released.
            response = found->second.response;
            return;
        }
    }
    std::optional<ScoreEntry> entry = shown(request);
    if (!entry || !videos.size(entry->id)) return missing(response);
    ctemplate::TemplateDictionary page("video");
    page.SetValue("NAME", entry->displayName);
    page.SetValue("SCORE", std::to_string(entry->facts.score));
    page.SetValue("SCORE_ID", std::to_string(entry->id));
    if (painter) page.ShowSection("POSTER");
    writer.write(response, "video.tpl", "Se spelet", page);
    std::lock_guard<std::mutex> hold(keptLock);
    // Bounds the map by emptying it whole: at 64 kept pages the next one stored starts afresh.
    if (kept.size() >= keptPages) kept.clear();
    kept[entry->id] = Kept{version, response};
}

void VideoPages::video(const HttpRequest& request, HttpResponse& response) const {
    std::optional<ScoreEntry> entry = shown(request);
    // serveVideo leaves the response untouched when it returns false, so the notice can still be
    // written.
    if (!entry || !serveVideo(videos, entry->id, request, response)) missing(response);
}

void VideoPages::poster(const HttpRequest& request, HttpResponse& response) const {
    std::optional<ScoreEntry> entry = shown(request);
    // Runs before the kept posters are consulted, so a poster already drawn is not shown once its
    // score or video is gone.
    if (!entry || !painter || !videos.size(entry->id)) return missing(response);
    std::string png;
    {
        std::lock_guard<std::mutex> hold(postersLock);
        auto found = posters.find(entry->id);
        if (found != posters.end()) png = found->second;
    }
    // Drawing happens outside the lock so that a slow replay does not hold up other posters; two
    // requests at once may both draw the same one, and the later simply replaces the earlier.
    if (png.empty()) {
        std::optional<std::string> record = records.find(entry->id);
        if (!record) return missing(response);
        try {
            png = painter->poster(*record);
        } catch (const std::runtime_error&) {
            return missing(response);  // the video was made from it, so this is not expected
        }
        std::lock_guard<std::mutex> hold(postersLock);
        if (posters.size() >= keptPages) posters.clear();
        posters[entry->id] = png;
    }
    response.status = 200;
    response.setHeader("Cache-Control", "public, max-age=86400");
    response.setContent(png, "image/png");
}

namespace {

// Bytes first..first+length-1 of a stored video.
class VideoBody final : public BodySource {
  public:
    // Keeps a reference to the store, which must outlive the sending of the response.
    VideoBody(VideoStore& videos, long long scoreId, std::uint64_t first, std::uint64_t length)
        : videos(videos), scoreId(scoreId), first(first), length(length) {}

    std::uint64_t size() const override { return length; }

    std::string read(std::uint64_t offset, std::size_t most) override {
        try {
            // The offset counts from the start of the part and must not exceed length, or the
            // unsigned subtraction wraps. With first 100 and length 100, read(64, 64) takes 36
            // bytes from byte 164 of the video.
            std::uint64_t count = std::min<std::uint64_t>(most, length - offset);
            std::optional<std::string> piece = videos.piece(
                scoreId, static_cast<long long>(first + offset), static_cast<long long>(count));
            return piece ? std::move(*piece) : std::string();
        } catch (const std::exception&) {
            return {};  // the database went away: the connection ends short
        }
    }

  private:
    VideoStore& videos;
    long long scoreId;
    std::uint64_t first, length;
};

}  // namespace

bool serveVideo(VideoStore& videos, long long scoreId, const HttpRequest& request,
                HttpResponse& response) {
    std::optional<long long> stored = videos.size(scoreId);
    if (!stored) return false;
    auto size = static_cast<std::size_t>(*stored);
    // A video, once rendered, never changes.
    response.setHeader("Cache-Control", "public, max-age=86400");
    response.setHeader("Accept-Ranges", "bytes");
    // A part asked "if the file is still this one" is not known to be: the whole answers it.
    ByteRange range =
        request.header("If-Range").empty() ? byteRange(request.header("Range"), size) : ByteRange{};
    switch (range.answer) {
        case ByteRange::Answer::whole:
            response.status = 200;
            response.setContent(std::make_shared<VideoBody>(videos, scoreId, 0, size),
                                "video/webm");
            return true;
        case ByteRange::Answer::part:
            response.status = 206;
            response.setHeader("Content-Range", "bytes " + std::to_string(range.first) + "-" +
                                                    std::to_string(range.last) + "/" +
                                                    std::to_string(size));
            // Both ends of the range are inclusive, hence the + 1: bytes 100 to 199 make a length
            // of 100.
            response.setContent(std::make_shared<VideoBody>(videos, scoreId, range.first,
                                                            range.last - range.first + 1),
                                "video/webm");
            return true;
        case ByteRange::Answer::unsatisfiable:
            setPlainStatus(response, 416);
            response.setHeader("Content-Range", "bytes */" + std::to_string(size));
            return true;
    }
    return true;
}

}  // namespace tankrusch::portal::web
