// SPDX-License-Identifier: GPL-3.0-or-later
#include "web_http_transport.h"

#include <emscripten.h>

#include <cstdlib>

namespace tankrusch {

namespace {

// Posts the body (Latin-1 bytes, sent as they are) and answers "status\nbody" in memory the
// caller frees, or "0\nwhy" when nothing came back. The path only: the page's own portal.
// clang-format off
EM_ASYNC_JS(char*, fetchPost,
            (const char* path, const char* header, const std::uint8_t* body, int bodySize,
             int replyLimit),
            {
                let answer;
                try {
                    const headers = {"Content-Type" : "application/x-www-form-urlencoded"};
                    const line = UTF8ToString(header);
                    const colon = line.indexOf(":");
                    if (colon > 0)
                        headers[line.slice(0, colon).trim()] = line.slice(colon + 1).trim();
                    const response = await fetch(UTF8ToString(path), {
                        method : "POST",
                        headers : headers,
                        body : HEAPU8.slice(body, body + bodySize),
                        redirect : "manual",
                        credentials : "omit",
                        cache : "no-store"
                    });
                    // clang-format on
                    const bytes =
                        new Uint8Array(await response.arrayBuffer()).subarray(0, replyLimit);
                    let text = "";
                    for (const b of bytes) text += String.fromCharCode(b);
                    answer = response.status + String.fromCharCode(10) + text;
                } catch (e) {
                    answer = "0" + String.fromCharCode(10) + String(e);
                }
                // Latin-1 out as it came in: one byte per character.
                const memory = _malloc(answer.length + 1);
                for (let i = 0; i < answer.length; ++i)
                    HEAPU8[memory + i] = answer.charCodeAt(i) & 0xFF;
                HEAPU8[memory + answer.length] = 0;
                return memory;
            });

}  // namespace

HttpOutcome WebHttpTransport::post(const HttpEndpoint& endpoint, const HttpForm& form,
                                   std::size_t replyLimit) {
    char* raw = fetchPost(endpoint.path.c_str(), form.header.c_str(),
                          reinterpret_cast<const std::uint8_t*>(form.body.data()),
                          static_cast<int>(form.body.size()), static_cast<int>(replyLimit));
    const std::string answer = raw;
    std::free(raw);
    const std::size_t newline = answer.find('\n');
    const int status = std::atoi(answer.substr(0, newline).c_str());
    HttpOutcome outcome;
    outcome.connectionOpened = true;
    if (status == 0) {
        // No response: the code of a connection that could not be made over the desktop's
        // library, which the dialog reports alike.
        outcome.failureCode = 10007;
        outcome.failureText = answer.substr(newline + 1);
        return outcome;
    }
    outcome.responded = true;
    outcome.httpStatus = status;
    outcome.body = answer.substr(newline + 1);
    return outcome;
}

}  // namespace tankrusch
