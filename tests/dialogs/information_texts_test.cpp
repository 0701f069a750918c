// SPDX-License-Identifier: GPL-3.0-or-later
#include "app/information_texts.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tankrusch {
namespace {

// The lines of a text, each of which must end in CR LF.
std::vector<std::string> linesOf(std::string_view text) {
    // An empty text gives no lines. "a\r\n\r\n" gives "a" and "": the loop stops once start
    // reaches the end, so the last CR LF adds no further line.
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string_view::npos) {
            // ASSERT macros need a function returning void, so this records the failure and leaves
            // the loop. The unfinished rest is not returned as a line.
            ADD_FAILURE() << "text does not end with CR LF";
            break;
        }
        lines.emplace_back(text.substr(start, end - start));
        // Steps over both CR and LF: in "ab\r\ncd\r\n" the first end is 2 and the next line starts
        // at 4.
        start = end + 2;
    }
    return lines;
}

// A Swedish text written in UTF-8, as Latin-1 bytes (every letter used lies below U+0100).
std::string latin1(std::u8string_view utf8) {
    std::string bytes;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const unsigned lead = utf8[i];
        // ASCII passes unchanged. So does a lead byte at the very end, which keeps the ++i below
        // inside the text.
        if (lead < 0x80 || i + 1 == utf8.size()) {
            bytes += static_cast<char>(lead);
        } else {
            bytes += static_cast<char>(((lead & 0x03) << 6) | (utf8[++i] & 0x3F));
        }
    }
    return bytes;
}

// The expected outline of one text. lineCount includes the empty lines.
struct TextShape {
    std::int32_t index;
    std::size_t lineCount;
    std::vector<std::size_t> emptyLines;  // 1-based
};

TEST(InformationTexts, KeepTheirLineStructureInLatin1) {
    const std::vector<TextShape> shapes = {
        {gameRulesText, 15, {2, 4, 10, 12, 14}},
        {competitionRulesText, 9, {2, 4, 6, 8}},
        {portalText, 11, {2, 4, 6, 8, 10}},
    };
    for (const TextShape& shape : shapes) {
        // Names the index in failure messages, since the same checks run for three texts.
        SCOPED_TRACE(shape.index);
        const std::string_view text = informationText(shape.index);
        const std::vector<std::string> lines = linesOf(text);
        // With a wrong count the positions below would no longer match, so the test stops here.
        ASSERT_EQ(lines.size(), shape.lineCount);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const bool empty = std::find(shape.emptyLines.begin(), shape.emptyLines.end(), i + 1) !=
                               shape.emptyLines.end();
            // Works both ways: a missing blank line fails as well as an extra one.
            EXPECT_EQ(lines[i].empty(), empty) << "line " << i + 1;
            // No lone CR or LF inside a line, and nothing left in UTF-8 (Ã is never used).
            EXPECT_EQ(lines[i].find_first_of("\r\n\xC3"), std::string::npos) << "line " << i + 1;
        }
    }
}

TEST(InformationTexts, GameRulesAreExactLineByLine) {
    const std::vector<std::string> lines = linesOf(informationText(gameRulesText));
    // Guards the fixed positions below, up to lines[14]. The empty lines between them are left to
    // the structure test.
    ASSERT_EQ(lines.size(), 15u);
    EXPECT_EQ(lines[0], "Telvo Tankrusch!");
    EXPECT_EQ(lines[2], latin1(u8"Spelet går ut på att tanka tankbilen full med mjölk genom att "
                               u8"passa den röda tank-bollen och träffa mjölkpaketen. Ibland "
                               u8"läcker mjölkpaketen och då gäller det att fånga droppen som "
                               u8"faller ned mot marken."));
    EXPECT_EQ(lines[4], "Vit droppe ger mj\xF6lk i kannan till h\xF6ger.");
    // The literal is split because d is a hexadecimal digit: written together, "\xF6d" would be
    // read as one longer escape.
    EXPECT_EQ(lines[5],
              "R\xF6"
              "d droppe ger 111 po\xE4ng.");
    EXPECT_EQ(lines[6], "Bl\xE5 droppe ger klister p\xE5 tankbilen.");
    EXPECT_EQ(lines[7], "Gul droppe ger en tank-boll till p\xE5 spelplanen.");
    EXPECT_EQ(lines[8], "Gr\xF6n droppe ger marken studsf\xF6rm\xE5ga en g\xE5ng.");
    EXPECT_EQ(lines[10],
              latin1(u8"Om du lyckas fylla hela kannan med vita droppar får du en extra "
                     u8"tank-boll, så det gäller att ingen mjölk går till spillo! Du får 10 poäng "
                     u8"för varje mjölkpaket du träffat och standardmjölken (den röda "
                     u8"förpackningen) måste träffas två gånger. Grå brickor går inte att mjölka "
                     u8"och ger inga poäng."));
    EXPECT_EQ(lines[12],
              "Du styr tankbilen med piltangenterna och lossar tank-bollen med mellanslag.");
    EXPECT_EQ(lines[14], "Lycka till!");
}

TEST(InformationTexts, QuotedParagraphsAreExact) {
    const std::vector<std::string> rules = linesOf(informationText(competitionRulesText));
    ASSERT_GE(rules.size(), 3u);
    EXPECT_EQ(rules[0], "T\xE4vlingsregler");
    EXPECT_EQ(rules[2],
              "Reglerna \xE4r v\xE4ldigt enkla. Du spelar spelet p\xE5 din dator och n\xE4r du "
              "k\xE4nner dig redo kan du skicka din high-score genom att anv\xE4nda dig av "
              "\"Registrera high-score\" under menyn \"Koppla upp\". Du fyller i ditt "
              "anv\xE4ndarnamn (ditt e-mail) och ditt l\xF6senord (som du fick n\xE4r du "
              "anm\xE4lde dig till Brisko). Ett program l\xE4ser sedan automatiskt av din "
              "high-score. F\xF6r att kunna registrera ett high-score m\xE5ste du allts\xE5 "
              "f\xF6rst vara anm\xE4ld till Brisko och ha ett l\xF6senord.");

    const std::vector<std::string> portal = linesOf(informationText(portalText));
    ASSERT_EQ(portal.size(), 11u);
    EXPECT_EQ(portal[0], "Om Brisko");
    EXPECT_EQ(portal[2],
              "Brisko \xE4r ett s\xE4tt att kombinera nytta med n\xF6je. Genom att anv\xE4nda "
              "sig av f\xF6retagens vilja att marknadsf\xF6ra sig, har vi genomf\xF6rt detta "
              "projekt p\xE5 ett s\xE4tt som gynnar konsumenten. I st\xE4llet f\xF6r vanlig "
              "reklam ger vi konsumenten ett roligt gratisspel.");
    EXPECT_EQ(portal[10], "Lycka till med spelandet!");
}

TEST(InformationTexts, OtherIndicesAreEmpty) {
    // The index is signed, so values below zero have to be handled as well as those that are too
    // large.
    for (std::int32_t index : {-1, 3, 1000}) EXPECT_TRUE(informationText(index).empty());
}

}  // namespace
}  // namespace tankrusch
