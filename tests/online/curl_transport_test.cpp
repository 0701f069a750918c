// SPDX-License-Identifier: GPL-3.0-or-later
// The libcurl transport against a stand-in library: every option it sets is checked, and a
// library that cannot restrict the request to HTTP and HTTPS never sends it.
#include <dlfcn.h>
#define CURL_DISABLE_TYPECHECK
#define CURL_DISABLE_DEPRECATION
#include <curl/curl.h>
#include <gtest/gtest.h>

#include <vector>

#include "backends/curl/curl_transport.h"

namespace tankrusch {
namespace {

// The stand-in's controls, from the same loaded copy the transport uses.
struct StandIn {
    // Opening a path that is already loaded gives back the same copy, so these controls act on the
    // very sets and counter that the transport's calls use.
    StandIn() : handle(dlopen(TANKRUSCH_FAKE_CURL, RTLD_NOW | RTLD_LOCAL)) {
        if (!handle)
            throw std::runtime_error(std::string("cannot load the stand-in: ") + dlerror());
        reset = look<void (*)()>("fake_curl_reset");
        refuse = look<void (*)(int)>("fake_curl_refuse");
        wasSet = look<int (*)(int)>("fake_curl_was_set");
        performs = look<int (*)()>("fake_curl_performs");
    }
    ~StandIn() { dlclose(handle); }
    template <typename F>
    F look(const char* name) {
        return reinterpret_cast<F>(dlsym(handle, name));
    }
    void* handle;
    void (*reset)();
    void (*refuse)(int);
    int (*wasSet)(int);
    int (*performs)();
};

TEST(CurlTransport, EveryOptionIsCheckedAndTheProtocolsAreAlwaysRestricted) {
    struct Case {
        const char* name;
        std::vector<CURLoption> refused;
        bool sent;
        std::int32_t failureCode;
    };
    const std::int32_t unknownOption = CurlTransport::codeBase + CURLE_UNKNOWN_OPTION;
    // With only the newer protocol option refused, the transport has to fall back on the older one
    // and still send. With both refused, nothing may go out, and the refused option's code comes
    // back shifted by codeBase.
    const Case cases[] = {
        {"a current library", {}, true, 0},
        {"a library older than the protocol names", {CURLOPT_PROTOCOLS_STR}, true, 0},
        {"no way to restrict the protocols",
         {CURLOPT_PROTOCOLS_STR, CURLOPT_PROTOCOLS},
         false,
         unknownOption},
        {"no timeout", {CURLOPT_TIMEOUT_MS}, false, unknownOption},
        {"no body", {CURLOPT_POSTFIELDS}, false, unknownOption},
    };
    StandIn standIn;
    for (const Case& c : cases) {
        standIn.reset();
        for (CURLoption option : c.refused) standIn.refuse(option);
        CurlTransport transport({}, TANKRUSCH_FAKE_CURL);
        ASSERT_TRUE(transport.load().ready()) << c.name;
        HttpOutcome outcome = transport.post({"http", "portal.test", 80, "/r0002.asp"},
                                             {"ZureVazu", "X-A: b", "f1=0"}, 100);
        EXPECT_EQ(standIn.performs(), c.sent ? 1 : 0) << c.name;
        EXPECT_EQ(outcome.responded, c.sent) << c.name;
        // A refused option counts as a failure after the connection step, even though no request
        // was performed.
        EXPECT_TRUE(outcome.connectionOpened) << c.name;
        EXPECT_EQ(outcome.failureCode, c.failureCode) << c.name << ": " << outcome.failureText;
        if (c.sent) {
            EXPECT_EQ(outcome.httpStatus, 200) << c.name;
            EXPECT_TRUE(standIn.wasSet(CURLOPT_PROTOCOLS_STR) || standIn.wasSet(CURLOPT_PROTOCOLS))
                << c.name;
        }
    }
}

}  // namespace
}  // namespace tankrusch
