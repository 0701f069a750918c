// SPDX-License-Identifier: GPL-3.0-or-later
#include "portal/web/page_cache.h"

#include <sodium.h>

#include <array>
#include <ctime>
#include <limits>

namespace tankrusch::portal::web {

namespace {

// The kept answers stay few: one per list and competition, and a query no list knows is
// no reason to keep anything. Beyond this many they are all made again.
constexpr std::size_t keptMost = 256;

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

std::string trimmed(std::string_view text) {
    std::size_t first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    std::size_t last = text.find_last_not_of(" \t");
    return std::string(text.substr(first, last - first + 1));
}

}  // namespace

bool notModified(const HttpRequest& request, const std::string& etag, long long lastModified) {
    std::string match = request.header("If-None-Match");
    if (!match.empty()) {
        // The validators the client has, compared weakly: a W/ prefix does not matter.
        std::string_view rest = match;
        // Splitting at commas cannot cut a tag from contentTag(), which holds none.
        while (!rest.empty()) {
            std::size_t comma = rest.find(',');
            std::string one = trimmed(rest.substr(0, comma));
            if (one.rfind("W/", 0) == 0) one = one.substr(2);
            if (one == "*" || one == etag) return true;
            rest = comma == std::string_view::npos ? std::string_view() : rest.substr(comma + 1);
        }
        return false;  // If-Modified-Since only counts without If-None-Match
    }
    std::optional<long long> since = parseHttpDate(trimmed(request.header("If-Modified-Since")));
    // Without a date the answer counts as changed; equal seconds count as unchanged.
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
    long long now = clock.now();
    // The boundary is read before the page: a competition that starts meanwhile makes the
    // copy end early, never too late.
    fresh->validUntil = nextBoundary(now);
    fresh->version = version;
    fresh->madeAt = now;
    makeAnswer(request, fresh->response);
    HttpResponse& answer = fresh->response;
    // Such an answer is returned but not kept, and its empty etag makes serve() skip the 304
    // branch.
    if (answer.status != 200 || answer.hasHeader("Set-Cookie")) return fresh;
    fresh->etag = contentTag(version, answer.body);
    answer.setHeader("ETag", fresh->etag);
    answer.setHeader("Last-Modified", httpDate(now));
    answer.setHeader("Cache-Control", "public, max-age=2");
    // Locked only now, so making a page does not hold up requests for kept ones. Two requests may
    // therefore make the same page at once; the later one replaces the copy.
    std::lock_guard<std::mutex> guard(lock);
    // Answers still being served survive this through their shared_ptr.
    if (kept.size() >= keptMost) kept.clear();
    kept[key] = fresh;
    return fresh;
}

void PageCache::serve(const std::string& key, const HttpRequest& request, HttpResponse& response,
                      const Make& makeAnswer) {
    // Read before the page is made: if the lists change meanwhile, the copy carries the older
    // version and the next request makes it again.
    long long version = changes.version();
    long long now = clock.now();
    std::shared_ptr<const Kept> answer;
    {
        std::lock_guard<std::mutex> guard(lock);
        auto found = kept.find(key);
        if (found != kept.end() && found->second->version == version &&
            now < found->second->validUntil) {
            answer = found->second;
        }
    }
    if (!answer) answer = make(key, version, request, makeAnswer);
    if (!answer->etag.empty() && notModified(request, answer->etag, answer->madeAt)) {
        // The client already has the body, so only the validators and the caching header are taken
        // from the answer.
        response.status = 304;
        for (const char* name : {"ETag", "Last-Modified", "Cache-Control"}) {
            response.setHeader(name, answer->response.headerValue(name));
        }
        return;
    }
    response = answer->response;
}

}  // namespace tankrusch::portal::web
