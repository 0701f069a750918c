// SPDX-License-Identifier: GPL-3.0-or-later
// An HTTP transport for tests: records what was posted and answers with the outcome it was
// given (by default a 200 response "0"), its body cut to the reply limit.
#pragma once

#include <deque>
#include <string>
#include <vector>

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

    LoadResult load() override {
        ++loads;
        return loadResult;
    }
    HttpOutcome post(const HttpEndpoint& e, const HttpForm& f, std::size_t limit) override {
        ++posts;
        endpoint = e;
        form = f;
        replyLimit = limit;
        posted.push_back({e, f, limit});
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
    };

    LoadResult loadResult;
    // The answers to the next posts, in order; every other post gets `outcome`.
    std::deque<HttpOutcome> nextOutcomes;
    HttpOutcome outcome = response(200, "0");
    std::vector<Post> posted;

    int loads = 0;
    int posts = 0;
    HttpEndpoint endpoint;
    HttpForm form;
    std::size_t replyLimit = 0;
};

}  // namespace tankrusch
