// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/web/page_cache.h"

#include <sodium.h>

#include <array>
#include <chrono>
#include <ctime>
#include <limits>
#include <tuple>
#include <vector>

#include "portal/web/content_coding.h"

namespace tankrusch::portal::web {

namespace {

// The kept answers stay few: one per list and competition, and a query no list knows is
// no reason to keep anything. Beyond this many they are all made again.
constexpr std::size_t keptMost = 256;
constexpr auto remakeGap = std::chrono::milliseconds(50);

// Makes a quoted tag of the version and a 12-byte hash of the body: version 7 gives "7-" followed
// by 24 hex digits. With the version in it, two versions do not share a tag even when their bodies
// are equal.
std::string contentTag(long long version, const std::string& body) {
    std::array<unsigned char, 12> digest{};
    crypto_generichash(digest.data(), digest.size(),
                       reinterpret_cast<const unsigned char*>(body.data()), body.size(), nullptr,
                       0);
    // Room for 24 digits and the closing NUL that sodium_bin2hex writes.
    std::array<char, 25> hex{};
    sodium_bin2hex(hex.data(), hex.size(), digest.data(), digest.size());
    return "\"" + std::to_string(version) + "-" + hex.data() + "\"";
}

}  // namespace

bool notModified(const HttpRequest& request, const std::string& etag, long long lastModified) {
    std::string match = request.header("If-None-Match");
    if (!match.empty()) {
        // The validators the client has, compared weakly: a W/ prefix does not matter.
        std::string_view rest = match;
        while (!rest.empty()) {
            std::size_t comma = rest.find(',');
            std::string one(trimmedField(rest.substr(0, comma)));
            if (one.rfind("W/", 0) == 0) one = one.substr(2);
            if (one == "*" || one == etag) return true;
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        }
        return false;  // If-Modified-Since only counts without If-None-Match
    }
    std::optional<long long> since =
        parseHttpDate(std::string(trimmedField(request.header("If-Modified-Since"))));
    return since && lastModified <= *since;
}

PageCache::PageCache(ListChanges& changes, CompetitionService& competitions, WallClock& clock)
    : changes(changes), competitions(competitions), clock(clock) {}

// Finds the earliest start or end strictly after now, or the largest long long when none is left,
// so that time alone never ends such a copy. With now 100, a start at 50 and an end at 200 it
// returns 200.
long long PageCache::nextBoundary(long long now) {
    long long next = std::numeric_limits<long long>::max();
    for (const Competition& competition : competitions.list()) {
        for (long long at : {competition.startsAt, competition.endsAt}) {
            if (at > now && at < next) next = at;
        }
    }
    return next;
}

std::shared_ptr<const PageCache::Kept> PageCache::make(const std::string& key, long long version,
                                                       const HttpRequest& request,
                                                       const Make& makeAnswer) {
    auto fresh = std::make_shared<Kept>();
    try {
        long long now = clock.now();
        // The boundary is read before the page: a competition that starts meanwhile makes the
        // copy end early, never too late.
        fresh->validUntil = nextBoundary(now);
        fresh->version = version;
        fresh->madeAt = now;
        makeAnswer(request, fresh->response);
    } catch (...) {
        madeOne(key, nullptr);
        throw;
    }
    HttpResponse& answer = fresh->response;
    if (answer.status != 200 || answer.hasHeader("Set-Cookie")) {
        madeOne(key, nullptr);
        return fresh;
    }
    fresh->etag = contentTag(version, answer.body);
    answer.setHeader("ETag", fresh->etag);
    answer.setHeader("Last-Modified", httpDate(fresh->madeAt));
    answer.setHeader("Cache-Control", "public, max-age=2");
    answer.setHeader("Vary", "Accept-Encoding");
    if (std::optional<std::string> packed = gzipped(answer.body);
        packed && packed->size() < answer.body.size()) {
        fresh->gzipBody = std::move(*packed);
        // Another representation, another tag: a cache must not give one for the other.
        fresh->gzipEtag = fresh->etag.substr(0, fresh->etag.size() - 1) + "-gzip\"";
    }
    madeOne(key, fresh);
    return fresh;
}

void PageCache::madeOne(const std::string& key, std::shared_ptr<const Kept> madeNow) {
    {
        std::lock_guard<std::mutex> guard(lock);
        Place& place = places[key];
        place.making = false;
        if (madeNow) place.kept = std::move(madeNow);
    }
    made.notify_all();
}

PageCache::~PageCache() {
    stop();
}

void PageCache::stop() {
    {
        std::lock_guard<std::mutex> guard(lock);
        stopping = true;
    }
    remakeWanted.notify_all();
    if (remaker.joinable()) remaker.join();
}

void PageCache::remake() {
    std::unique_lock<std::mutex> guard(lock);
    for (;;) {
        remakeWanted.wait(guard, [this] { return remakeAsked || stopping; });
        if (stopping) return;
        remakeAsked = false;
        guard.unlock();
        long long version = -1;
        try {
            version = changes.version();
        } catch (...) {
            // The database is away: the copies stay as they are until a later request.
        }
        long long now = clock.now();
        guard.lock();
        std::vector<std::tuple<std::string, HttpRequest, Make>> due;
        for (auto& [key, place] : places) {
            if (version < 0) break;
            if (!place.wanted || place.making || !place.kept || !place.make) continue;
            if (place.kept->version == version && now < place.kept->validUntil) continue;
            place.making = true;
            place.wanted = false;
            due.emplace_back(key, place.request, place.make);
        }
        guard.unlock();
        for (const auto& [key, request, makeAnswer] : due) {
            try {
                make(key, version, request, makeAnswer);
            } catch (...) {
                // Kept as it was; the next request asks again.
            }
        }
        // However fast scores arrive, the lists are made again at most so often: each
        // making costs the database a query, and a new score shows all the same within
        // the gap and one making.
        guard.lock();
        remakeWanted.wait_for(guard, remakeGap, [this] { return stopping; });
    }
}

void PageCache::serve(const std::string& key, const HttpRequest& request, HttpResponse& response,
                      const Make& makeAnswer) {
    std::shared_ptr<const Kept> answer;
    bool remakeNow = changes.due();
    long long known = changes.known();
    long long now = clock.now();
    {
        std::unique_lock<std::mutex> guard(lock);
        if (places.size() >= keptMost && places.find(key) == places.end()) {
            std::erase_if(places, [](const auto& entry) { return !entry.second.making; });
        }
        for (;;) {
            Place& place = places[key];
            if (place.kept) {
                answer = place.kept;  // up to date, or the one the new copy replaces
                place.wanted = true;
                remakeNow = remakeNow || answer->version != known || now >= answer->validUntil;
                break;
            }
            if (!place.making) {
                place.making = true;  // the first copy: this request makes it
                place.request = request;
                place.make = makeAnswer;
                break;
            }
            made.wait(guard);
        }
        if (answer && remakeNow && !stopping) {
            if (!remaker.joinable()) remaker = std::thread([this] { remake(); });
            remakeAsked = true;
            remakeWanted.notify_one();
        }
    }
    if (!answer) {
        long long version = 0;
        try {
            version = changes.version();
        } catch (...) {
            madeOne(key, nullptr);  // the next request tries again; none waits for ever
            throw;
        }
        answer = make(key, version, request, makeAnswer);
    }
    bool packed = !answer->gzipEtag.empty() && acceptsGzip(request);
    const std::string& etag = packed ? answer->gzipEtag : answer->etag;
    if (!etag.empty() && notModified(request, etag, answer->madeAt)) {
        response.status = 304;
        for (const char* name : {"Last-Modified", "Cache-Control", "Vary"}) {
            response.setHeader(name, answer->response.headerValue(name));
        }
        response.setHeader("ETag", etag);
        return;
    }
    response.status = answer->response.status;
    response.headers = answer->response.headers;
    response.note = answer->response.note;
    if (!packed) {
        response.body = answer->response.body;
        return;
    }
    response.body = answer->gzipBody;
    response.setHeader("ETag", etag);
    response.setHeader("Content-Encoding", "gzip");
}

}  // namespace tankrusch::portal::web
