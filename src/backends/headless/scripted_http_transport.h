// SPDX-License-Identifier: GPL-3.0-or-later
// An HTTP transport for tests: records what was posted (and when, on the clock it is given)
// and answers with the outcome it was given (by default a 200 response "0"), its body cut to
// the reply limit.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/http_transport.h"

namespace tankrusch {

class ScriptedHttpTransport final : public HttpTransport {
  public:
    static HttpOutcome response(int httpStatus, std::string body) {
        return {true, true, httpStatus, std::move(body), 0, {}};
    }
    // connectionOpened false: the failure came before anything could be sent.
    static HttpOutcome failure(bool connectionOpened, std::int32_t code, std::string text) {
        return {connectionOpened, false, 0, {}, code, std::move(text)};
    }
    static HttpOutcome busy(int httpStatus, std::uint32_t retryAfterSeconds) {
        HttpOutcome answer = response(httpStatus, "busy\r\n");
        answer.retryAfterSeconds = retryAfterSeconds;
        return answer;
    }

    LoadResult load() override {
        ++loads;
        return loadResult;
    }
    HttpOutcome post(const HttpEndpoint& e, const HttpForm& f, std::size_t limit) override {
        ++posts;
        endpoint = e;
        form = f;
        replyLimit = limit;
        posted.push_back({e, f, limit, clock ? clock->now() : 0});
        HttpOutcome answer = outcome;
        if (!nextOutcomes.empty()) {
            answer = nextOutcomes.front();
            nextOutcomes.pop_front();
        }
        if (answer.body.size() > limit) answer.body.resize(limit);
        return answer;
    }

    struct Post {
        HttpEndpoint endpoint;
        HttpForm form;
        std::size_t replyLimit = 0;
        std::uint32_t at = 0;  // the clock's reading, when there is one
    };

    LoadResult loadResult;
    // The answers to the next posts, in order; every other post gets `outcome`.
    std::deque<HttpOutcome> nextOutcomes;
    HttpOutcome outcome = response(200, "0");
    std::vector<Post> posted;
    Clock* clock = nullptr;

    int loads = 0;
    int posts = 0;
    HttpEndpoint endpoint;
    HttpForm form;
    std::size_t replyLimit = 0;
};

}  // namespace tankrusch
