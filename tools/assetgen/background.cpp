// SPDX-License-Identifier: GPL-3.0-or-later
#include "background.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <initializer_list>
#include <vector>

#include "draw.h"
#include "font.h"
#include "sprites.h"

namespace tankrusch::art {

namespace {

// The area the ball moves in (its pixels, not its centre) and the bands of the scene.
using layout::fieldLeft;
using layout::fieldRight;
using layout::fieldTop;
using layout::groundLineY;     // the front kerb, where the red ground line blinks
// Paints the 400 by 300 background as palette indices, from back to front: sky, clouds, hills,
// meadow, buildings and animals, road, then the steel frame and the panel. The routines share one
// image and later ones overwrite earlier ones, so the order of calls in drawBackground is part of
// the picture. Scenery may spill over the sides of the field, since frame and panel cover it
// afterwards. Scattered details come from generators with fixed seeds. The jug's shape lives in
// jugPart, which both the full jug and the emptied one consult.
constexpr int horizonY = 214;  // foot of the far hills
constexpr int roadTop = 255;   // back kerb of the road
constexpr int panelLeft = 314;

// The curves below are written in radians while sineTurns counts whole turns, so pi becomes 0.5.
double sine(double radians) {
    return sineTurns(radians / 6.283185307179586);
}

// ---- the scene --------------------------------------------------------------------------

void drawSky(Image& bg) {
    // Bands of sky, lighter towards the horizon, joined by a row of dithering.
    constexpr int bandHeight = 17;
    for (int y = fieldTop; y < horizonY; ++y) {
        // Row 40 below fieldTop is in band 2 and gets shade 5. In row 16 of each band every second
        // pixel takes the next band's shade, which softens the step between them.
        int band = (y - fieldTop) / bandHeight;
        for (int x = fieldLeft; x <= fieldRight; ++x) {
            int shade = 3 + band;
            if ((y - fieldTop) % bandHeight == bandHeight - 1 && (x + y) % 2 == 0) ++shade;
            plot(bg, x, y, sky(std::min(shade, 15)));
        }
    }
}

struct Puff {
    int dx, dy, radius;
};

// A cloud is a union of round puffs, lit from above with a soft grey belly.
void drawCloud(Image& bg, int x, int y, std::initializer_list<Puff> puffs) {
    // Tests the pixel's centre against each puff, comparing squares to avoid a root. The factor
    // 1.25 flattens the puffs: radius 10 reaches 10 pixels sideways but 8 up and down.
    auto inside = [&](int px, int py) {
        for (const Puff& p : puffs) {
            double dx = px + 0.5 - (x + p.dx), dy = (py + 0.5 - (y + p.dy)) * 1.25;
            if (dx * dx + dy * dy <= p.radius * p.radius) return true;
        }
        return false;
    };
    // The scan covers 60 pixels either side of the anchor and 30 above and below; a puff reaching
    // further would be cut off.
    for (int py = y - 30; py < y + 30; ++py)
        for (int px = x - 60; px < x + 60; ++px) {
            if (px < fieldLeft || px > fieldRight || !inside(px, py)) continue;
            Colour c = cloud(13);
            // Shading comes from asking which nearby pixels lie outside the cloud. The first match
            // wins, so the underside goes before the lit top, and a part one pixel thick is drawn
            // as belly.
            if (!inside(px, py + 1))
                c = cloud(4);
            else if (!inside(px, py + 3))
                c = cloud(8);
            else if (!inside(px, py - 1))
                c = white;
            else if (!inside(px - 1, py - 2))
                c = cloud(14);
            plot(bg, px, py, c);
        }
}

void drawHills(Image& bg) {
    // Far hills in a hazy green, then a band of spruce forest.
    for (int x = fieldLeft; x <= fieldRight; ++x) {
        // The two waves add at most 10 either way, so the ridge stays between rows 190 and 210.
        // The fill ends at row 217, just above the first row of the meadow.
        int top = horizonY - 14 +
                  static_cast<int>(std::lround(6 * sine(x / 23.0) + 4 * sine(x / 9.0 + 1.0)));
        for (int y = top; y < horizonY + 4; ++y) plot(bg, x, y, y == top ? grass(13) : grass(11));
    }
    Scatter rnd(7);
    // Trees start and end 4 pixels outside the field, so that its edges show partly hidden trees.
    // A tree is at most 4 pixels wide on each side of its trunk, and drawFrame covers the
    // overhang.
    for (int x = fieldLeft - 4; x <= fieldRight + 4; x += 5 + rnd.below(4)) {
        int h = 9 + rnd.below(8);
        int foot = horizonY + 6;
        for (int r = 0; r < h; ++r) {
            // Every third row juts out by one pixel to suggest tiers of branches. With h = 9, rows
            // 3, 4 and 5 get half widths 1, 1 and 3, and row 6 goes back to 2.
            int half = (r * 4) / h + (r % 3 == 2 ? 1 : 0);
            for (int dx = -half; dx <= half; ++dx)
                plot(bg, x + dx, foot - h + r, dx < 0 ? forest(6) : forest(4));
        }
    }
}

// x and y are the top left corner of the stamp. Dots are not in the legend, so the scene shows
// through around the roof and walls.
void drawBarn(Image& bg, int x, int y) {
    // A falu-red barn with white corners and doors, roof in dark slate.
    // clang-format off
    stamp(bg, x, y,
          {
              "........kkkkkkkkkkkkkkkkkkkkkk........",
              ".......kssssssssssssssssssssssk.......",
              "......kssssssssssssssssssssssssk......",
              ".....kSSSSSSSSSSSSSSSSSSSSSSSSSSk.....",
              "....kSSSSSSSSSSSSSSSSSSSSSSSSSSSSk....",
              "...kkkkkkkkkkkkkkkkkkkkkkkkkkkkkkkk...",
              "....WRRRRRRRRRRRRWWWWRRRRRRRRRRRRW....",
              "....WRRRRRRRRRRRRWkkWRRRRRRRRRRRRW....",
              "....WRRWWWWRRRRRRWkkWRRRRRRWWWWRRW....",
              "....WRRWkkWRRRRRRWWWWRRRRRRWkkWRRW....",
              "....WRRWWWWRRWWWWWWWWWWWWRRWWWWRRW....",
              "....WRRRRRRRRWdWdddddddWdWRRRRRRRW....",
              "....WRRRRRRRRWddWdddddWddWRRRRRRRW....",
              "....WRRRRRRRRWdddWdddWdddWRRRRRRRW....",
              "....WrrrrrrrrWddddWdWddddWrrrrrrrW....",
              "....WrrrrrrrrWdddddWdddddWrrrrrrrW....",
              "....WrrrrrrrrWddddWdWddddWrrrrrrrW....",
              "....WrrrrrrrrWdddWdddWdddWrrrrrrrW....",
          },
          {{'k', steel(2)}, {'s', steel(5)}, {'S', steel(4)}, {'W', white}, {'R', red(5)},
           {'r', red(4)}, {'d', red(3)}});
    // clang-format on
}

void drawBirch(Image& bg, int x, int foot) {
    // White trunk with black marks under a light, ragged crown of leaf clumps.
    for (int y = foot - 30; y <= foot; ++y) {
        // The marks depend on the absolute row, with steps of 5 and 7 on the two columns, so that
        // they do not pair up.
        plot(bg, x, y, (y % 5 == 0) ? grey(3) : white);
        plot(bg, x + 1, y, (y % 7 == 3) ? grey(3) : milk(10));
    }
    plot(bg, x - 1, foot - 20, grey(5));  // a twig
    plot(bg, x + 2, foot - 24, grey(5));
    struct Clump {
        int dx, dy, r;
    };
    const Clump clumps[] = {{-6, -30, 5}, {5, -31, 5}, {-1, -37, 6}, {-4, -24, 4},
                            {6, -25, 4},  {0, -29, 5}, {-8, -34, 3}, {8, -36, 3}};
    // Shadows, bodies and highlights are three separate passes over all clumps. In a single loop
    // the shadow of a later clump would fall on the lit body of an earlier one.
    for (const Clump& c : clumps) ellipse(bg, x + c.dx + 1, foot + c.dy + 1, c.r, c.r, grass(6));
    for (const Clump& c : clumps) ellipse(bg, x + c.dx, foot + c.dy, c.r, c.r, grass(9));
    for (const Clump& c : clumps)
        ellipse(bg, x + c.dx - 1, foot + c.dy - 1, c.r / 2.0, c.r / 2.0, grass(11));
    Scatter rnd(static_cast<std::uint32_t>(x));
    for (int i = 0; i < 20; ++i)
        plot(bg, x - 9 + rnd.below(20), foot - 43 + rnd.below(22), grass(12 + rnd.below(3)));
}

void drawCow(Image& bg, int x, int y, bool facingRight) {
    // clang-format off
    static const std::initializer_list<std::string_view> cow = {
        "..............hh.",
        ".kk...........kkh",
        "kWWkkkWWWWkkWWkWkp",
        "kWkkkWWWWWWkWWWWWpp",
        ".WkkWWWWWkkkWWWWW..",
        ".WWWWWkkWWWWWW.....",
        ".WWWWWWWWWWWWW.....",
        ".WW.uu......WW.....",
        ".kk.........kk.....",
    };
    // clang-format on
    Legend legend{{'k', grey(2)}, {'W', white}, {'h', milk(8)}, {'p', pink(11)}, {'u', pink(12)}};
    if (facingRight) {
        stamp(bg, x, y, cow, legend);
    } else {
        // The art faces right, so here column c goes to x + 18 - c: column 0 lands on x + 18 and
        // column 18 on x. Mirroring about a fixed width keeps rows of different lengths aligned.
        // Negative legend entries are skipped, as stamp does.
        int r = 0;
        for (std::string_view row : cow) {
            for (std::size_t c = 0; c < row.size(); ++c)
                if (int colour = legend[row[c]]; colour >= 0)
                    plot(bg, x + 18 - static_cast<int>(c), y + r, static_cast<Colour>(colour));
            ++r;
        }
    }
}

void drawMeadow(Image& bg) {
    for (int y = horizonY + 4; y < roadTop; ++y)
        for (int x = fieldLeft; x <= fieldRight; ++x) {
            // The grass drops one shade every 12 rows below the horizon: row 218 gets 10, row 226
            // gets 9 and row 254 gets 7.
            int shade = 10 - (y - horizonY) / 12;
            plot(bg, x, y, grass(shade));
        }
    Scatter rnd(42);
    // Grass tufts and flowers: white, yellow and pink dots.
    for (int i = 0; i < 260; ++i) {
        int x = fieldLeft + rnd.below(fieldRight - fieldLeft + 1);
        int y = horizonY + 8 + rnd.below(roadTop - horizonY - 10);
        // Kinds below 6 become tufts of two slanting pixels; the rest are single-pixel flowers,
        // white unless the kind is 7 or 8.
        int kind = rnd.below(10);
        if (kind < 6) {
            plot(bg, x, y, grass(12));
            plot(bg, x + 1, y - 1, grass(12));
        } else {
            Colour petal = kind == 6   ? white
                           : kind == 7 ? yellow(12)
                           : kind == 8 ? pink(11)
                                       : white;
            plot(bg, x, y, petal);
        }
    }
    // A wooden fence along the back of the road.
    for (int x = fieldLeft; x <= fieldRight; ++x) {
        plot(bg, x, roadTop - 11, wood(11));
        plot(bg, x, roadTop - 10, wood(7));
        plot(bg, x, roadTop - 6, wood(11));
        plot(bg, x, roadTop - 5, wood(7));
    }
    // The posts come after the rails so that they stand in front of them.
    for (int x = fieldLeft + 6; x <= fieldRight; x += 16) {
        vline(bg, x, roadTop - 14, roadTop - 2, wood(12));
        vline(bg, x + 1, roadTop - 14, roadTop - 2, wood(6));
    }
}

void drawRoad(Image& bg) {
    hline(bg, fieldLeft, fieldRight, roadTop, asphalt(12));
    hline(bg, fieldLeft, fieldRight, roadTop + 1, asphalt(9));
    Scatter rnd(99);
    for (int y = roadTop + 2; y < groundLineY; ++y)
        for (int x = fieldLeft; x <= fieldRight; ++x) {
            // The two rows under the back kerb are one shade darker, as if in its shadow.
            Colour c = asphalt(y < roadTop + 4 ? 4 : 5);
            if (rnd.below(11) == 0)
                c = asphalt(7);
            else if (rnd.below(13) == 0)
                c = asphalt(3);
            plot(bg, x, y, c);
        }
    // Centre dashes.
    for (int x = fieldLeft + 4; x <= fieldRight; x += 24) {
        // hline includes both ends, so a dash is 14 pixels long with a gap of 10. The last one is
        // cut at the field's edge.
        hline(bg, x, std::min(x + 13, fieldRight), 266, white);
        hline(bg, x, std::min(x + 13, fieldRight), 267, asphalt(12));
    }
    // Front kerb: light stone on top (the ground line), blocks below, then grass.
    hline(bg, fieldLeft, fieldRight, groundLineY, steel(14));
    hline(bg, fieldLeft, fieldRight, groundLineY + 1, steel(11));
    for (int y = groundLineY + 2; y <= 285; ++y)
        for (int x = fieldLeft; x <= fieldRight; ++x) {
            bool joint = (x - fieldLeft) % 20 == 0;
            // Within a block, rows 279 to 281 get shade 10 and rows 282 to 284 get 9; row 285
            // closes it with a dark line. Joints run through all rows, since they are tested
            // first.
            Colour c = joint ? asphalt(6) : (y == 285 ? asphalt(5) : asphalt(10 - (y - 279) / 3));
            plot(bg, x, y, c);
        }
    // One generator serves both the grass and the flowers after it, so changing the number of
    // grass pixels also moves the flowers.
    Scatter flowers(5);
    for (int y = 286; y < 300; ++y)
        for (int x = fieldLeft; x <= fieldRight; ++x)
            plot(bg, x, y, y == 286 ? grass(4) : grass(6 + (flowers.below(6) == 0 ? 2 : 0)));
    for (int i = 0; i < 40; ++i) {
        int x = fieldLeft + 2 + flowers.below(fieldRight - fieldLeft - 4);
        int y = 289 + flowers.below(9);
        plot(bg, x, y, i % 3 == 0 ? yellow(12) : white);
    }
}

// ---- the frame ---------------------------------------------------------------------------

// A steel pipe, lit from the top left, across `size` pixels.
Colour pipeShade(int i, int size) {
    static constexpr std::array<int, 14> profile = {2,  7,  11, 14, 15, 13, 12,
                                                    11, 10, 9,  8,  7,  5,  2};
    // Stretches or squeezes the 14 steps over the pipe: at size 28 each step covers two pixels, at
    // size 7 every second step is used. i must lie in 0 to size - 1, or the index leaves the
    // table.
    return steel(profile[(i * 14) / size]);
}

// Lays the left, top and right pipes first, then cuts the mitre: row i of the top pipe is
// repainted from column i onwards, so pixels left of the diagonal keep the left pipe's shading.
// The collars go on last, over the finished pipes.
void drawFrame(Image& bg) {
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < fieldLeft; ++x) plot(bg, x, y, pipeShade(x, fieldLeft));
    for (int y = 0; y < fieldTop; ++y)
        for (int x = fieldLeft; x <= panelLeft - 1; ++x) plot(bg, x, y, pipeShade(y, fieldTop));
    for (int y = fieldTop; y < 300; ++y)
        for (int x = fieldRight + 1; x < panelLeft; ++x)
            plot(bg, x, y, pipeShade(x - fieldRight - 1, panelLeft - fieldRight - 1));
    // Mitred corner of the top and left pipes, and bolted collars along them.
    for (int i = 0; i < fieldTop; ++i)
        for (int x = i; x < fieldLeft; ++x) plot(bg, x, i, pipeShade(i, fieldTop));
    // A raised plate: light edges at the top and left, dark ones at the bottom and right. The dark
    // edges are drawn last and take the corners they share with the light ones.
    auto collar = [&](int x, int y, int w, int h) {
        bg.fillRect(x, y, w, h, steel(6));
        hline(bg, x, x + w - 1, y, steel(12));
        vline(bg, x, y, y + h - 1, steel(12));
        hline(bg, x, x + w - 1, y + h - 1, steel(3));
        vline(bg, x + w - 1, y, y + h - 1, steel(3));
    };
    for (int x = 60; x < panelLeft - 20; x += 80) {
        collar(x, 0, 6, fieldTop);
        plot(bg, x + 2, 4, steel(14));
        plot(bg, x + 3, 5, steel(2));
    }
    for (int y = 60; y < 290; y += 80) {
        collar(0, y, fieldLeft, 6);
        plot(bg, 6, y + 2, steel(14));
        plot(bg, 7, y + 3, steel(2));
    }
}

// ---- the panel ---------------------------------------------------------------------------

// A sunken plate: dark top-left edge, light bottom-right edge, plain inside.
void inset(Image& bg, int x, int y, int w, int h, Colour fill) {
    // x, y, w and h describe the plate alone. The edges lie one pixel outside it, so a plate of 77
    // by 15 occupies 79 by 17.
    bg.fillRect(x, y, w, h, fill);
    hline(bg, x - 1, x + w, y - 1, dairy(1));
    vline(bg, x - 1, y - 1, y + h, dairy(1));
    hline(bg, x - 1, x + w, y + h, dairy(9));
    vline(bg, x + w, y - 1, y + h, dairy(9));
}

void label(Image& bg, int x, int y, std::string_view text) {
    // The shadow is drawn first; the other way round it would cover parts of the white letters.
    drawText(bg, x + 1, y + 1, Font::label, text, dairy(1));
    drawText(bg, x, y, Font::label, text, white);
}

void drawSponsorEmblem(Image& bg) {
    // An oval dairy badge: blue rim, white field, the name in bold blue over green hills.
    constexpr double cx = 357, cy = 33, rx = 38, ry = 25;
    // Each smaller oval leaves a ring of the previous one visible, so they must go from large to
    // small. The first, one pixel lower, remains as a shadow.
    ellipse(bg, cx, cy + 1, rx + 1, ry + 1, dairy(1));
    ellipse(bg, cx, cy, rx, ry, dairy(10));
    ellipse(bg, cx, cy, rx - 2, ry - 2, dairy(4));
    ellipse(bg, cx, cy, rx - 4, ry - 4, white);
    // Rolling hills filling the lower part of the field.
    for (int y = static_cast<int>(cy); y < cy + ry; ++y)
        for (int x = static_cast<int>(cx - rx); x < cx + rx; ++x) {
            // The white field serves as the mask: recolouring white pixels alone keeps the hills
            // inside the rims. This has to happen before the drop is stamped, because that
            // contains white too.
            if (bg.pixel(x, y) != white) continue;
            double hill = cy + 9 + 3 * sine((x - cx) / 7.0);
            if (y >= hill) plot(bg, x, y, y < hill + 1 ? grass(12) : grass(9));
        }
    // The name in bold (each stroke doubled sideways) with a soft blue shadow.
    int w = textWidth(Font::label, "Telvo", 2) + 1;
    // The width counts one extra column because each stroke is drawn twice, one pixel apart.
    int tx = static_cast<int>(cx) - w / 2, ty = 20;
    for (int dx : {1, 2}) drawText(bg, tx + dx, ty + 1, Font::label, "Telvo", dairy(12), 2);
    for (int dx : {0, 1}) drawText(bg, tx + dx, ty, Font::label, "Telvo", dairy(4), 2);
    // A milk drop on the hill.
    stamp(bg, static_cast<int>(cx) + 20, 41, {"..o..", ".oWo.", "oWWmo", "oWmmo", ".ooo."},
          {{'o', dairy(4)}, {'W', white}, {'m', milk(9)}});
}

void drawPortalEmblem(Image& bg) {
    // The portal: a sunny rounded badge with its name and a spark.
    constexpr int x = 320, y = 246, w = 74, h = 40;
    for (int r = 0; r < h; ++r)
        for (int c = 0; c < w; ++c) {
            // dx and dy measure how far a pixel lies beyond the centres of the corner arcs, and
            // are 0 along the middle. At the corner itself 36 + 36 exceeds 36 and the pixel is
            // skipped. Half way down the left side, columns 0 and 1 give 36 and 25, both above 20,
            // so the border is two pixels wide.
            int dx = std::max({0, 6 - c, c - (w - 7)}), dy = std::max({0, 6 - r, r - (h - 7)});
            if (dx * dx + dy * dy > 36) continue;
            bool edge = dx * dx + dy * dy > 20;
            plot(bg, x + c, y + r, edge ? orange(3) : orange(9 - r / 8));
        }
    hline(bg, x + 6, x + w - 7, y + 1, orange(13));
    int tw = textWidth(Font::label, "Brisko", 2);
    drawOutlinedText(bg, x + (w - tw) / 2, y + 12, Font::label, "Brisko", white, orange(1), 2);
    stamp(bg, x + w - 12, y + 3, {"..y..", "..y..", "yyWyy", "..y..", "..y.."},
          {{'y', yellow(13)}, {'W', white}});
}

// The jug, drawn once full of milk in the background; 106 is this jug emptied.
enum class JugPart { outside, outline, lid, glass, handle };

// Left edge of the glass body row by row (the jug is symmetric about x 15), or -1 below it.
int jugLeft(int row) {
    static constexpr int shoulder[] = {9, 7, 6, 5, 4, 3, 3, 2, 2, 2};
    static constexpr int foot[] = {2, 3, 4, 6};
    if (row < 0 || row > 58) return -1;
    if (row == 0) return 8;
    if (row <= 2) return 7;   // lid
    if (row <= 7) return 10;  // neck
    // The table indices follow the row ranges: rows 8 to 17 use shoulder 0 to 9, and rows 55 to 58
    // use foot 0 to 3. Moving a boundary means resizing its table.
    if (row <= 17) return shoulder[row - 8];
    if (row <= 54) return 2;
    return foot[row - 55];
}

JugPart jugPart(int x, int y) {
    // The right edge is mirrored as 30 - left, so row 20 spans columns 2 to 28. The test for left
    // >= 0 is needed because -1 would otherwise count as a very wide row.
    auto inBody = [](int px, int py) {
        int left = jugLeft(py);
        return left >= 0 && px >= left && px <= 30 - left;
    };
    if (inBody(x, y)) {
        // The outline is the outermost layer of the body itself. Rows 0 and 58 belong to it
        // entirely, since the rows beyond them are empty.
        bool edge =
            !inBody(x - 1, y) || !inBody(x + 1, y) || !inBody(x, y - 1) || !inBody(x, y + 1);
        if (edge) return JugPart::outline;
        return y <= 2 ? JugPart::lid : JugPart::glass;
    }
    // The handle: a thick ring on the right of the body.
    auto inRing = [](double px, double py, double rx, double ry) {
        double dx = (px + 0.5 - 27.0) / rx, dy = (py + 0.5 - 28.0) / ry;
        return dx * dx + dy * dy <= 1.0;
    };
    // The body ends at column 28 at its widest, so starting at 29 keeps the ring from showing
    // where the body narrows.
    if (x >= 29 && inRing(x, y, 7.5, 15.5) && !inRing(x, y, 3.5, 11.0)) return JugPart::handle;
    return JugPart::outside;
}

Colour milkShade(int x, int y) {
    if (y == 3) return milk(12);  // the surface under the lid
    if (x <= 4) return milk(13);
    // The test for 26 must precede the one for 23, or the darkest strip on the right would never
    // be chosen.
    if (x >= 26) return milk(8);
    if (x >= 23) return milk(11);
    return white;
}

Colour emptyShade(int x, int y) {
    if ((x == 5 || x == 6) && y > 12 && y < 52) return steel(8);  // a reflection on the glass
    if (x == 4 && y > 12 && y < 52) return steel(5);
    if (x >= 25) return dairy(1);
    return y == 3 ? steel(5) : steel(3);
}

void drawJug(Image& bg) {
    for (int y = 0; y < jugHeight; ++y)
        for (int x = 0; x < jugWidth; ++x) {
            Colour c;
            switch (jugPart(x, y)) {
                case JugPart::outline:
                    c = steel(1);
                    break;
                case JugPart::lid:
                    c = y == 1 ? steel(13) : steel(9);
                    break;
                case JugPart::glass:
                    c = milkShade(x, y);
                    break;
                case JugPart::handle: {
                    // A handle pixel with any neighbour of another kind gets the dark outline,
                    // including those that touch the body.
                    bool edge = jugPart(x + 1, y) != JugPart::handle ||
                                jugPart(x - 1, y) != JugPart::handle ||
                                jugPart(x, y + 1) != JugPart::handle ||
                                jugPart(x, y - 1) != JugPart::handle;
                    c = edge ? steel(1) : steel(11);
                    break;
                }
                default:
                    // Goes on to the next pixel, leaving the panel visible around the jug and
                    // through the handle. A break here would reach plot with c unset.
                    continue;
            }
            plot(bg, jugX + x, jugY + y, c);
        }
    // Marks beside the jug: full at the rim, half way, empty at the foot.
    struct Mark {
        int row;
        std::string_view text;
    };
    // Row 30 is the midpoint of rows 3 and 57, which stand for the full and the empty level.
    for (Mark m : {Mark{3, "FULL"}, Mark{30, "HALV"}, Mark{57, "TOM"}}) {
        int y = jugY + m.row;
        hline(bg, jugX + 36, jugX + 38, y, white);
        hline(bg, jugX + 37, jugX + 39, y + 1, dairy(1));
        drawText(bg, jugX + 42, y - 2, Font::label, m.text, dairy(1));
        drawText(bg, jugX + 41, y - 3, Font::label, m.text, white);
    }
}

void drawPanel(Image& bg) {
    // Light at the top, deeper towards the foot, in bands joined by a row of dithering.
    for (int y = 0; y < 300; ++y)
        for (int x = panelLeft; x < 400; ++x) {
            // The 300 rows make four bands, with shades 7 down to 4. At row 74 alternate pixels
            // already take shade 6.
            int band = y / 75;
            bool dither = y % 75 == 74 && (x + y) % 2 == 0;
            plot(bg, x, y, dairy(7 - band - (dither ? 1 : 0)));
        }
    vline(bg, panelLeft, 0, 299, dairy(1));
    vline(bg, panelLeft + 1, 0, 299, dairy(10));
    vline(bg, 399, 0, 299, dairy(3));
    hline(bg, panelLeft + 1, 399, 0, dairy(10));
    hline(bg, panelLeft + 1, 399, 299, dairy(3));
    // Everything from here on needs the panel fill beneath it, as the emblems and the jug leave
    // pixels untouched.
    drawSponsorEmblem(bg);
    // The labels above the counters, the plates behind them.
    label(bg, layout::scoreX, layout::scoreY - 13, "POÄNG");
    inset(bg, layout::scoreX - 2, layout::scoreY - 2, 77, 15, plateColour);
    label(bg, layout::livesX, layout::livesY - 13, "BOLLAR");
    inset(bg, layout::livesX - 2, layout::livesY - 2, 77, 12, plateColour);
    drawJug(bg);
    drawPortalEmblem(bg);
}

}  // namespace

std::unique_ptr<Image> drawBackground() {
    auto bg = canvas(400, 300, black);
    Image& b = *bg;
    drawSky(b);
    drawCloud(b, 70, 40, {{0, 0, 12}, {14, -5, 14}, {30, 0, 11}, {18, 5, 10}});
    drawCloud(b, 200, 26, {{0, 0, 9}, {12, -4, 11}, {24, 0, 9}});
    drawCloud(b, 255, 95, {{0, 0, 10}, {13, -6, 12}, {27, -1, 10}, {38, 2, 7}});
    drawCloud(b, 110, 140, {{0, 0, 7}, {10, -3, 9}, {20, 0, 7}});
    drawCloud(b, 40, 175, {{0, 0, 6}, {9, -2, 8}, {18, 0, 6}});
    drawHills(b);
    drawMeadow(b);
    drawBarn(b, 30, horizonY - 8);
    drawBirch(b, 250, roadTop - 16);
    drawCow(b, 120, 228, true);
    // This cow's hooves are on row 244, the top rail of the fence, so it must come after
    // drawMeadow to stand in front.
    drawCow(b, 176, 236, false);
    drawRoad(b);
    drawFrame(b);
    drawPanel(b);
    return bg;
}

// Expects the finished background, jug included. Only glass pixels are replaced, so the outline,
// lid, handle and surrounding panel are copied as they are, and the result can be laid over the
// full jug without a seam.
std::unique_ptr<Image> drawEmptyJug(const Image& background) {
    auto jug = crop(background, jugX, jugY, jugWidth, jugHeight);
    for (int y = 0; y < jugHeight; ++y)
        for (int x = 0; x < jugWidth; ++x)
            if (jugPart(x, y) == JugPart::glass) jug->setPixel(x, y, emptyShade(x, y));
    return jug;
}

}  // namespace tankrusch::art
