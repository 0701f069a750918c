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
// When the copy is out of date one request makes the new one, and every other request for
// it meanwhile gets the copy it replaces: a stream of new scores makes each list at most
// once at a time, and readers never queue behind the database. Only a list never made yet
// is waited for.
#pragma once

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>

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

    using Make = std::function<void(const HttpRequest&, HttpResponse&)>;
    // Answers the request from the copy kept under `key`, or makes the answer with `make`
    // and keeps it.
    void serve(const std::string& key, const HttpRequest& request, HttpResponse& response,
               const Make& make);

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
    // One answer's place: its newest copy, and whether a request is making the next.
    struct Place {
        std::shared_ptr<const Kept> kept;
        bool making = false;
    };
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
};

// Whether a request's If-None-Match / If-Modified-Since say the client has this answer.
bool notModified(const HttpRequest& request, const std::string& etag, long long lastModified);

using portal::httpDate;
using portal::parseHttpDate;

}  // namespace tankrusch::portal::web
