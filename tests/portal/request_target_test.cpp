// SPDX-License-Identifier: GPL-3.0-or-later
// A request's target as the routes see it: the path decoded, the query as sent.
#include "portal/http/request_target.h"

#include <gtest/gtest.h>

namespace tankrusch::portal::testing {
namespace {

TEST(RequestTarget, ThePathIsPercentDecodedAndTheQueryKeptAsSent) {
    struct Case {
        const char* target;
        const char* path;
        const char* query;
    };
    const Case cases[] = {
        {"/", "/", ""},
        {"/a%41b%2fc", "/aAb/c", ""},
        {"/a+b%20c", "/a+b c", ""},             // a path is no form: '+' stays
        {"/x%zz%4", "/x%zz%4", ""},             // no two hex digits: the '%' stands for itself
        {"/p%3Fq?r=%41&s", "/p?q", "r=%41&s"},  // only the first literal '?' starts the query
        {"/caf%C3%A9", "/caf\xC3\xA9", ""},
    };
    for (const Case& c : cases) {
        std::optional<RequestTarget> split = splitTarget(c.target);
        ASSERT_TRUE(split) << c.target;
        EXPECT_EQ(split->path, c.path) << c.target;
        EXPECT_EQ(split->query, c.query) << c.target;
    }
}

TEST(RequestTarget, AControlByteInThePathIsRefusedDecodedOrNot) {
    for (const char* target : {"/a%00b", "/a%0D%0Ab", "/a%7F", "/a\tb", "/a%1B[31m"})
        EXPECT_FALSE(splitTarget(target)) << target;
    EXPECT_TRUE(splitTarget("/a?b=%00")) << "the query is the handlers' to decode and check";
}

}  // namespace
}  // namespace tankrusch::portal::testing
