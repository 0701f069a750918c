// SPDX-License-Identifier: GPL-3.0-or-later
// The page's UTF-8 and the game's Latin-1: the web dialogs' texts both ways. It has no
// browser in it, so it is tested natively.
#include "backends/web/latin1.h"

#include <gtest/gtest.h>

namespace tankrusch {
namespace {

TEST(Latin1, GameTextsReachThePageAndComeBackUnchanged) {
    const std::string texts[] = {"Registrera din po\xE4ng (60)", "L\xF6senord",
                                 "\xC5\xC4\xD6\xE5\xE4\xF6\xE9\xFF\xA0", "rad 1\r\nrad 2", ""};
    for (const std::string& text : texts) EXPECT_EQ(utf8ToLatin1(latin1ToUtf8(text)), text);
    EXPECT_EQ(latin1ToUtf8("po\xE4ng"), "po\xC3\xA4ng");
}

TEST(Latin1, WhatLatin1CannotHoldBecomesOneQuestionMarkPerCharacter) {
    const struct {
        const char* utf8;
        const char* latin1;
    } cases[] = {
        {"\xE2\x82\xAC 5", "? 5"},  // the euro sign, three bytes
        {"a\xF0\x9F\x98\x80"
         "b",
         "a?b"},             // an emoji, four bytes
        {"\xC4\x8D", "?"},   // c with caron: two bytes, above 0xFF
        {"\xC3", "?"},       // cut short
        {"\x80x", "?x"},     // a lone continuation byte
        {"\xE2\x82", "??"},  // a three-byte start cut short
    };
    for (const auto& c : cases) EXPECT_EQ(utf8ToLatin1(c.utf8), c.latin1) << c.utf8;
}

}  // namespace
}  // namespace tankrusch
