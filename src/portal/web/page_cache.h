// SPDX-License-Identifier: GPL-3.0-or-later
// Answers kept in memory: the best-score lists, which everybody reloads at once at the end
// of a competition, are made once per change of what they show and then served as bytes.
//
// A kept answer is used while the lists' version (ListChanges) is the one it was made at
// and no competition has started or ended since; it carries an ETag and a Last-Modified,
// so a browser that already has it gets 304 without the body, and may keep it for a
// second or two. Only complete 200 answers without cookies are kept, each with its gzip
// form beside it for the clients that take it (`Vary: Accept-Encoding`).
//
// A copy out of date is made again by a thread of the cache's own, and every request
// meanwhile gets the copy it replaces: a stream of new scores makes each list at most once at
// a time, however many read it, and a reader never waits for the database, not even for the
// lists' version. Only a list never made yet is made by (and waited for by) its requests.
#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "portal/http/http_date.h"
#include "portal/http/http_request.h"
#include "portal/http/http_response.h"
#include "portal/service/competitions.h"
#include "portal/service/list_changes.h"
#include "portal/service/wall_clock.h"

namespace tankrusch::portal::web {

class PageCache {
  public:
    PageCache(ListChanges& changes, CompetitionService& competitions, WallClock& clock);
    ~PageCache();
    PageCache(const PageCache&) = delete;
    PageCache& operator=(const PageCache&) = delete;

    using Make = std::function<void(const HttpRequest&, HttpResponse&)>;
    // Answers the request from the copy kept under `key`, or makes the answer with `make`
    // and keeps it; `make` (the same for every request of a key) makes its later copies too.
    void serve(const std::string& key, const HttpRequest& request, HttpResponse& response,
               const Make& make);
    // Ends the making of copies; the pages `make` belongs to may go after it.
    void stop();

  private:
    struct Kept {
        long long version = 0;
        long long validUntil = 0;  // the next start or end of a competition
        long long madeAt = 0;
        std::string etag;
        HttpResponse response;
        std::string gzipEtag;  // empty: no gzip form
        std::string gzipBody;
    };
    // One answer's place: its newest copy, whether its next is being made, whether it was
    // asked for since, and how it is made again.
    struct Place {
        std::shared_ptr<const Kept> kept;
        bool making = false;
        bool wanted = false;
        HttpRequest request;
        Make make;
    };
    // The cache's own thread: makes again the copies asked for that are out of date.
    void remake();
    std::shared_ptr<const Kept> make(const std::string& key, long long version,
                                     const HttpRequest& request, const Make& make);
    // Done with the making of `key`'s answer; `made` is kept unless it is null.
    void madeOne(const std::string& key, std::shared_ptr<const Kept> made);
    long long nextBoundary(long long now);

    ListChanges& changes;
    CompetitionService& competitions;
    WallClock& clock;
    std::mutex lock;
    std::condition_variable made;
    std::map<std::string, Place> places;
    std::condition_variable remakeWanted;
    bool remakeAsked = false;
    bool stopping = false;
    std::thread remaker;  // started with the first copy
};

// Whether a request's If-None-Match / If-Modified-Since say the client has this answer.
bool notModified(const HttpRequest& request, const std::string& etag, long long lastModified);

using portal::httpDate;
using portal::parseHttpDate;

}  // namespace tankrusch::portal::web
