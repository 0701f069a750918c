// SPDX-License-Identifier: GPL-3.0-or-later
#include "font.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>
#include <vector>

namespace tankrusch::art {

namespace {

// Turns UTF-8 text into pixels using two tables of letters written as rows of text. decode splits
// the text into code points, find looks each one up in the table of the chosen font, and drawText
// paints its '#' cells as square blocks. textWidth steps through the letters by the same rule as
// drawText, so a change to the spacing or skipping in one has to be made in the other. The tables
// are local statics that are built on first use and then stay unchanged, which keeps the pointers
// returned by find valid.
struct Glyph {
    // Has to lie below U+0800, because decode produces nothing higher and such an entry would
    // never be found.
    char32_t letter;
    // Top to bottom, starting with the accent rows. The position in the list is the height on
    // screen, so blank rows above ink need an empty string, while blank rows at the bottom can be
    // left out.
    std::vector<std::string_view> rows;
};

// 5 by 7 capitals (two rows more above for the dots of Ä and Ö) and the few small letters
// that the emblems need; '#' is ink.
const std::vector<Glyph>& labelGlyphs() {
    // clang-format off
    static const std::vector<Glyph> glyphs = {
        {U'A', {"", "", ".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
        {U'Ä', {"#...#", "", ".###.", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
        {U'B', {"", "", "####.", "#...#", "#...#", "####.", "#...#", "#...#", "####."}},
        {U'E', {"", "", "#####", "#....", "#....", "####.", "#....", "#....", "#####"}},
        {U'F', {"", "", "#####", "#....", "#....", "####.", "#....", "#....", "#...."}},
        {U'G', {"", "", ".###.", "#...#", "#....", "#.###", "#...#", "#...#", ".###."}},
        {U'H', {"", "", "#...#", "#...#", "#...#", "#####", "#...#", "#...#", "#...#"}},
        {U'K', {"", "", "#...#", "#..#.", "#.#..", "##...", "#.#..", "#..#.", "#...#"}},
        {U'L', {"", "", "#....", "#....", "#....", "#....", "#....", "#....", "#####"}},
        {U'M', {"", "", "#...#", "##.##", "#.#.#", "#.#.#", "#...#", "#...#", "#...#"}},
        {U'N', {"", "", "#...#", "##..#", "#.#.#", "#..##", "#...#", "#...#", "#...#"}},
        {U'O', {"", "", ".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
        {U'Ö', {"#...#", "", ".###.", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
        {U'P', {"", "", "####.", "#...#", "#...#", "####.", "#....", "#....", "#...."}},
        {U'R', {"", "", "####.", "#...#", "#...#", "####.", "#.#..", "#..#.", "#...#"}},
        {U'S', {"", "", ".####", "#....", "#....", ".###.", "....#", "....#", "####."}},
        {U'T', {"", "", "#####", "..#..", "..#..", "..#..", "..#..", "..#..", "..#.."}},
        {U'U', {"", "", "#...#", "#...#", "#...#", "#...#", "#...#", "#...#", ".###."}},
        {U'V', {"", "", "#...#", "#...#", "#...#", "#...#", ".#.#.", ".#.#.", "..#.."}},
        {U'!', {"", "", "#", "#", "#", "#", "#", "", "#"}},
        {U' ', {"", "", "..."}},
        {U'e', {"", "", "", "", ".###.", "#...#", "#####", "#....", ".###."}},
        {U'i', {"", "", "#", "", "#", "#", "#", "#", "#"}},
        {U'k', {"", "", "#...", "#...", "#..#", "#.#.", "##..", "#.#.", "#..#"}},
        {U'l', {"", "", "##", ".#", ".#", ".#", ".#", ".#", ".##"}},
        {U'o', {"", "", "", "", ".###.", "#...#", "#...#", "#...#", ".###."}},
        {U'r', {"", "", "", "", "#.##", "##..", "#...", "#...", "#..."}},
        {U's', {"", "", "", "", ".###", "#...", ".##.", "...#", "###."}},
        {U'v', {"", "", "", "", "#...#", "#...#", ".#.#.", ".#.#.", "..#.."}},
    };
    // clang-format on
    return glyphs;
}

// 3 by 5 capitals (one row more above for the dots of Ä and Ö).
const std::vector<Glyph>& miniGlyphs() {
    // clang-format off
    static const std::vector<Glyph> glyphs = {
        {U'A', {"", ".#.", "#.#", "###", "#.#", "#.#"}},
        {U'Ä', {"#.#", ".#.", "#.#", "###", "#.#", "#.#"}},
        {U'D', {"", "##.", "#.#", "#.#", "#.#", "##."}},
        {U'E', {"", "###", "#..", "##.", "#..", "###"}},
        {U'F', {"", "###", "#..", "##.", "#..", "#.."}},
        {U'I', {"", "#", "#", "#", "#", "#"}},
        {U'J', {"", "..#", "..#", "..#", "#.#", ".#."}},
        {U'K', {"", "#.#", "#.#", "##.", "#.#", "#.#"}},
        {U'L', {"", "#..", "#..", "#..", "#..", "###"}},
        {U'M', {"", "#...#", "##.##", "#.#.#", "#...#", "#...#"}},
        {U'O', {"", "###", "#.#", "#.#", "#.#", "###"}},
        {U'Ö', {"#.#", "", "###", "#.#", "#.#", "###"}},
        {U'R', {"", "##.", "#.#", "##.", "#.#", "#.#"}},
        {U'T', {"", "###", ".#.", ".#.", ".#.", ".#."}},
        {U'V', {"", "#.#", "#.#", "#.#", ".#.", ".#."}},
        {U'0', {"", "###", "#.#", "#.#", "#.#", "###"}},
        {U'1', {"", ".#", "##", ".#", ".#", ".#"}},
        {U'2', {"", "###", "..#", "###", "#..", "###"}},
        {U'3', {"", "###", "..#", ".##", "..#", "###"}},
        {U'4', {"", "#.#", "#.#", "###", "..#", "..#"}},
        {U'5', {"", "###", "#..", "###", "..#", "###"}},
        {U'6', {"", "###", "#..", "###", "#.#", "###"}},
        {U'7', {"", "###", "..#", "..#", ".#.", ".#."}},
        {U'8', {"", "###", "#.#", "###", "#.#", "###"}},
        {U'9', {"", "###", "#.#", "###", "..#", "###"}},
        {U' ', {"", ".."}},
    };
    // clang-format on
    return glyphs;
}

const std::vector<Glyph>& glyphsOf(Font font) {
    return font == Font::label ? labelGlyphs() : miniGlyphs();
}

// Rows above the capital height, kept for the dots of Ä and Ö.
int accentRows(Font font) {
    // Must match the number of rows above the capitals in the glyph tables. A label 'A' starts
    // with two empty rows, so its top bar is row 2, and at scale 3 drawText begins 6 pixels higher
    // to put that bar on y.
    return font == Font::label ? 2 : 1;
}

// Understands one-byte and two-byte sequences only. The bytes of longer sequences match neither
// branch and are dropped one by one, as is a two-byte lead at the very end of the text.
std::vector<char32_t> decode(std::string_view text) {
    std::vector<char32_t> letters;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // Held unsigned because plain char may be signed, and a byte such as 0xC3 would then be
        // negative and pass the ASCII test.
        unsigned char b = static_cast<unsigned char>(text[i]);
        if (b < 0x80) {
            letters.push_back(b);
        } else if ((b & 0xE0) == 0xC0 && i + 1 < text.size()) {
            // Joins five bits of the lead byte with six of the next, which ++i consumes. Ä is C3
            // 84, giving (3 << 6) | 4 = 0xC4.
            letters.push_back(((b & 0x1F) << 6) | (static_cast<unsigned char>(text[++i]) & 0x3F));
        }
    }
    return letters;
}

// Matches the exact code point with no fallback between cases or fonts: the label font has no
// digits and the mini font no small letters, so those yield null and the callers skip them.
const Glyph* find(Font font, char32_t letter) {
    for (const Glyph& g : glyphsOf(font))
        if (g.letter == letter) return &g;
    return nullptr;
}

// The longest row decides, since rows may be shorter or empty. Dots count too, which is how the
// label space gets its width of 3 without any ink.
int glyphWidth(const Glyph& g) {
    std::size_t w = 0;
    for (std::string_view row : g.rows) w = std::max(w, row.size());
    return static_cast<int>(w);
}

}  // namespace

int textWidth(Font font, std::string_view text, int scale) {
    int width = 0;
    for (char32_t letter : decode(text))
        if (const Glyph* g = find(font, letter)) width += (glyphWidth(*g) + 1) * scale;
    // Each letter added a gap after itself, so the last one is taken off again. "AB" in the label
    // font at scale 2 gives 12 + 12 - 2 = 22. Text without any known letter stays at 0 instead of
    // going negative.
    return width > 0 ? width - scale : 0;
}

// Paints ink only and leaves the pixels between strokes as they were. x serves as the pen position
// and moves right after each letter; there is no line wrapping.
void drawText(Image& image, int x, int y, Font font, std::string_view text, Colour colour,
              int scale) {
    int top = y - accentRows(font) * scale;  // y is the top of the capitals
    for (char32_t letter : decode(text)) {
        const Glyph* g = find(font, letter);
        // Skipped without moving the pen, just as textWidth adds nothing for it.
        if (!g) continue;
        int r = 0;
        for (std::string_view row : g->rows) {
            // Each '#' becomes a block of scale by scale pixels: at scale 4, column 2 covers x + 8
            // to x + 11. The bounds are tested for each pixel, so a letter hanging over an edge is
            // cut off, not dropped.
            for (std::size_t c = 0; c < row.size(); ++c)
                if (row[c] == '#')
                    for (int dy = 0; dy < scale; ++dy)
                        for (int dx = 0; dx < scale; ++dx)
                            if (int px = x + static_cast<int>(c) * scale + dx,
                                py = top + r * scale + dy;
                                px >= 0 && py >= 0 && px < image.width && py < image.height)
                                image.setPixel(px, py, colour);
            ++r;
        }
        x += (glyphWidth(*g) + 1) * scale;
    }
}

// The outline is one pixel thick at any scale and lies outside the text's own box, so the result
// starts at x - 1 and y - 1 and is two pixels wider than textWidth says.
void drawOutlinedText(Image& image, int x, int y, Font font, std::string_view text, Colour colour,
                      Colour outline, int scale) {
    for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
            if (dx || dy) drawText(image, x + dx, y + dy, font, text, outline, scale);
    // Has to come last: the shifted copies also cover the inside of the strokes, and this pass
    // puts the text colour back there.
    drawText(image, x, y, font, text, colour, scale);
}

}  // namespace tankrusch::art
