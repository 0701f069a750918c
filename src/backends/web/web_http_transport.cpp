// SPDX-License-Identifier: GPL-3.0-or-later
#include "web_http_transport.h"

#include <emscripten.h>

#include <cstdlib>
#include <string>

#include "platform/retry_after.h"

namespace tankrusch {

namespace {

// Module.tankruschFetchAnswer: posts the body (Latin-1 bytes, sent as they are) to the path
// (the page's own portal) and answers in memory the caller frees. Installed once, for every
// poster of the page.
// clang-format off
EM_JS(void, installFetchAnswer, (), {
    if (Module.tankruschFetchAnswer) return;
    Module.tankruschFetchAnswer = async (path, header, body, replyLimit, keepalive) => {
        let answer;
        try {
            const headers = {"Content-Type" : "application/x-www-form-urlencoded"};
            const colon = header.indexOf(":");
            if (colon > 0) headers[header.slice(0, colon).trim()] = header.slice(colon + 1).trim();
            const response = await fetch(path, {
                method : "POST",
                headers : headers,
                body : body,
                redirect : "manual",
                credentials : "omit",
                cache : "no-store",
                keepalive : keepalive
            });
            // clang-format on
            const bytes = new Uint8Array(await response.arrayBuffer()).subarray(0, replyLimit);
            let text = "";
            for (const b of bytes) text += String.fromCharCode(b);
            const newline = String.fromCharCode(10);
            answer = response.status + newline + (response.headers.get("Retry-After") || "") +
                     newline + text;
        } catch (e) {
            answer = "0" + String.fromCharCode(10) + String.fromCharCode(10) + String(e);
        }
        // Latin-1 out as it came in: one byte per character.
        const memory = _malloc(answer.length + 1);
        for (let i = 0; i < answer.length; ++i) HEAPU8[memory + i] = answer.charCodeAt(i) & 0xFF;
        HEAPU8[memory + answer.length] = 0;
        return memory;
    };
});

// clang-format off
EM_ASYNC_JS(char*, fetchPost,
            (const char* path, const char* header, const std::uint8_t* body, int bodySize,
             int replyLimit),
            {
                return await Module.tankruschFetchAnswer(
                    UTF8ToString(path), UTF8ToString(header), HEAPU8.slice(body, body + bodySize),
                    replyLimit, false);
            });
// clang-format on

// The line up to the next line end, and the rest after it.
std::string_view takeLine(std::string_view& text) {
    const std::size_t newline = text.find('\n');
    const std::string_view line = text.substr(0, newline);
    text = newline == std::string_view::npos ? std::string_view() : text.substr(newline + 1);
    return line;
}

}  // namespace

WebHttpTransport::WebHttpTransport() {
    installFetchAnswer();
}

HttpOutcome WebHttpTransport::post(const HttpEndpoint& endpoint, const HttpForm& form,
                                   std::size_t replyLimit) {
    char* raw = fetchPost(endpoint.path.c_str(), form.header.c_str(),
                          reinterpret_cast<const std::uint8_t*>(form.body.data()),
                          static_cast<int>(form.body.size()), static_cast<int>(replyLimit));
    const std::string answer = raw;
    std::free(raw);
    return answerOutcome(answer);
}

HttpOutcome WebHttpTransport::answerOutcome(std::string_view answer) {
    const int status = std::atoi(std::string(takeLine(answer)).c_str());
    const std::string_view retryAfter = takeLine(answer);
    HttpOutcome outcome;
    outcome.connectionOpened = true;
    if (status == 0) {
        // No response: the code of a connection that could not be made over the desktop's
        // library, which the dialog reports alike.
        outcome.failureCode = 10007;
        outcome.failureText = answer;
        return outcome;
    }
    outcome.responded = true;
    outcome.httpStatus = status;
    outcome.retryAfterSeconds = retryAfterSeconds(retryAfter);
    outcome.body = answer;
    return outcome;
}

}  // namespace tankrusch
