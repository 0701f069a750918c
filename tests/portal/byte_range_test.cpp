// SPDX-License-Identifier: GPL-3.0-or-later
// Which part of a file a Range field gets: one range served, everything else the whole file,
// a range past the end refused.
#include "portal/http/byte_range.h"

#include <gtest/gtest.h>

namespace tankrusch::portal::testing {
namespace {

// Puts a table of Range field values to byteRange and compares the kind of answer and, for a part,
// its bounds. A field that is malformed, in another unit or asks for several ranges is ignored in
// favour of the whole file; a well-formed range without a single byte in the file is
// unsatisfiable.
TEST(ByteRange, OneRangeIsServedAndAnythingElseGetsTheWholeFile) {
    using Answer = ByteRange::Answer;
    struct Case {
        const char* name;
        const char* field;
        Answer answer;
        // Both bounds are counted from 0 and inclusive: the last 100 of 1,000 bytes run from 900
        // to 999.
        std::size_t first;
        std::size_t last;
    };
    // Of a file of 1 000 bytes.
    const Case cases[] = {
        {"no field", "", Answer::whole, 0, 0},
        {"from the start", "bytes=0-99", Answer::part, 0, 99},
        {"to the end", "bytes=900-", Answer::part, 900, 999},
        {"past the end is cut", "bytes=990-5000", Answer::part, 990, 999},
        {"the last bytes", "bytes=-100", Answer::part, 900, 999},
        {"more last bytes than there are", "bytes=-5000", Answer::part, 0, 999},
        {"the unit in capitals", "BYTES=0-0", Answer::part, 0, 0},
        {"begins past the end", "bytes=1000-", Answer::unsatisfiable, 0, 0},
        {"no last bytes", "bytes=-0", Answer::unsatisfiable, 0, 0},
        {"several ranges", "bytes=0-1,5-6", Answer::whole, 0, 0},
        {"backwards", "bytes=5-1", Answer::whole, 0, 0},
        {"another unit", "items=0-1", Answer::whole, 0, 0},
        {"signs and blanks", "bytes=+1-2", Answer::whole, 0, 0},
        {"blank inside", "bytes= 1-2", Answer::whole, 0, 0},
        {"no dash", "bytes=12", Answer::whole, 0, 0},
        {"too large a number", "bytes=99999999999999999999999-", Answer::whole, 0, 0},
        {"nothing", "bytes=-", Answer::whole, 0, 0},
    };
    for (const Case& c : cases) {
        ByteRange range = byteRange(c.field, 1000);
        EXPECT_EQ(range.answer, c.answer) << c.name;
        // The bounds mean something only for a part, so the zeros in the other rows are not
        // compared.
        if (c.answer == Answer::part) {
            EXPECT_EQ(range.first, c.first) << c.name;
            EXPECT_EQ(range.last, c.last) << c.name;
        }
    }
    // An empty file has no byte 0, so a range from the start and one for the last byte both fail.
    EXPECT_EQ(byteRange("bytes=0-", 0).answer, Answer::unsatisfiable) << "an empty file";
    EXPECT_EQ(byteRange("bytes=-1", 0).answer, Answer::unsatisfiable) << "an empty file";
}

}  // namespace
}  // namespace tankrusch::portal::testing
