// SPDX-License-Identifier: GPL-3.0-or-later
#include "sprites.h"

#include <array>
#include <string_view>

#include "draw.h"
#include "font.h"

namespace tankrusch::art {

std::unique_ptr<Image> drawBall() {
    auto ball = canvas(6, 6, clear);
    // clang-format off
    stamp(*ball, 0, 0,
          {
              ".oRRo.",
              "oRLHRo",
              "RLWLRd",
              "RRLRRd",
              "oRRRdd",
              ".oddo.",
          },
          {{'o', red(3)}, {'d', red(5)}, {'R', red(8)}, {'L', red(11)}, {'H', red(13)},
           {'W', white}});
    // clang-format on
    return ball;
}

std::unique_ptr<Image> drawLifeIcon() {
    // The ball, bigger, standing on the panel plate with a drop shadow.
    auto icon = canvas(9, 8, plateColour);
    // clang-format off
    stamp(*icon, 0, 0,
          {
              "..oooo...",
              ".oRLLRo..",
              "oRLWHRRo.",
              "oRHWLRRos",
              "oRLRRRdos",
              "oRRRRddos",
              ".oddddos.",
              "..oooos..",
          },
          {{'o', red(2)}, {'d', red(5)}, {'R', red(8)}, {'L', red(11)}, {'H', red(13)},
           {'W', white}, {'s', dairy(1)}});
    // clang-format on
    return icon;
}

namespace {

// Bold digits, two pixels a stroke.
// clang-format off
constexpr std::array<std::array<std::string_view, 10>, 10> digitGlyphs = {{
    {".#####.", "#######", "##...##", "##..###", "##.####", "####.##", "###..##", "##...##",
     "#######", ".#####."},
    {"...##..", "..###..", ".####..", "...##..", "...##..", "...##..", "...##..", "...##..",
     ".######", ".######"},
    {".#####.", "#######", "##...##", "....###", "...###.", "..###..", ".###...", "###....",
     "#######", "#######"},
    {".#####.", "#######", "##...##", ".....##", "..####.", "..#####", ".....##", "##...##",
     "#######", ".#####."},
    {"...###.", "..####.", ".##.##.", "##..##.", "##..##.", "#######", "#######", "....##.",
     "....##.", "....##."},
    {"#######", "#######", "##.....", "######.", "#######", ".....##", ".....##", "##...##",
     "#######", ".#####."},
    {".#####.", "#######", "##.....", "######.", "#######", "##...##", "##...##", "##...##",
     "#######", ".#####."},
    {"#######", "#######", ".....##", "....##.", "...##..", "..##...", "..##...", "..##...",
     "..##...", "..##..."},
    {".#####.", "#######", "##...##", "##...##", ".#####.", "#######", "##...##", "##...##",
     "#######", ".#####."},
    {".#####.", "#######", "##...##", "##...##", "#######", ".######", ".....##", "##...##",
     "#######", ".#####."},
}};
// clang-format on

}  // namespace

std::unique_ptr<Image> drawDigit(int digit) {
    // Sunny yellow running to orange at the foot, with a shadow cut into the plate.
    constexpr std::array<Colour, 10> rowColour = {yellow(15), yellow(14), yellow(13), yellow(12),
                                                  yellow(12), yellow(11), yellow(10), yellow(9),
                                                  orange(10), orange(9)};
    auto image = canvas(10, 12, plateColour);
    const auto& glyph = digitGlyphs[digit];
    for (int pass = 0; pass < 2; ++pass)
        for (int r = 0; r < 10; ++r)
            for (int c = 0; c < 7; ++c)
                if (glyph[r][c] == '#') {
                    if (pass == 0)
                        plot(*image, c + 2, r + 2, dairy(0));
                    else
                        plot(*image, c + 1, r + 1, rowColour[r]);
                }
    return image;
}

std::unique_ptr<Image> drawDrop(const Shades& s) {
    // A falling teardrop: a thin tail above a round, shiny belly.
    auto drop = canvas(7, 18, clear);
    // clang-format off
    stamp(*drop, 0, 0,
          {
              "...l...",
              "...m...",
              "...m...",
              "..omo..",
              "..lmo..",
              "..lmo..",
              ".olmmo.",
              ".olmmo.",
              ".lmmmo.",
              "olWmmmo",
              "olWmmmo",
              "olmmmdo",
              "olmmmdo",
              "ommmmdo",
              "ommmddo",
              ".mmddo.",
              ".oddoo.",
              "..ooo..",
          },
          {{'o', s.outline}, {'d', s.dark}, {'m', s.mid}, {'l', s.light}, {'W', s.shine}});
    // clang-format on
    return drop;
}

std::unique_ptr<Image> drawSplash() {
    // Milk hitting the road: a low crown with droplets flying off, centred where the drop
    // came down (column 7).
    auto splash = canvas(20, 8, clear);
    // clang-format off
    stamp(*splash, 0, 0,
          {
              "W.....W.....W.....W.",
              "..W..W...W.W....W...",
              "...W.......W..W....W",
              "..WW.......WW.......",
              ".WWmW.....WmWW......",
              "mWWWWWmmmWWWWWm.....",
              "WWWWWWWWWWWWWWWm....",
              "oommmmmmmmmmmoo.....",
          },
          {{'W', white}, {'m', milk(10)}, {'o', milk(5)}});
    // clang-format on
    return splash;
}

namespace {

// The shape every box shares: filled, outlined, with its four corner pixels left clear.
void brick(Image& box, Colour fill, Colour outline) {
    int right = box.width - 1, bottom = box.height - 1;
    box.fillRect(1, 1, right - 1, bottom - 1, fill);
    hline(box, 1, right - 1, 0, outline);
    hline(box, 1, right - 1, bottom, outline);
    vline(box, 0, 1, bottom - 1, outline);
    vline(box, right, 1, bottom - 1, outline);
}

}  // namespace

std::unique_ptr<Image> drawMilkBox(const Shades& s) {
    // A milk carton: sealed top strip, printed label band with a drop and "MJÖLK".
    auto box = canvas(32, 18, clear);
    brick(*box, s.mid, s.outline);
    hline(*box, 1, 30, 1, s.shine);
    hline(*box, 1, 30, 2, s.light);
    hline(*box, 1, 30, 3, s.dark);  // the fold under the sealed top
    vline(*box, 1, 4, 15, s.light);
    hline(*box, 2, 30, 15, s.dark);
    hline(*box, 1, 30, 16, s.dark);
    vline(*box, 30, 4, 16, s.dark);
    // Label band.
    box->fillRect(2, 6, 28, 7, white);
    hline(*box, 2, 29, 12, milk(9));
    vline(*box, 29, 6, 12, milk(9));
    stamp(*box, 4, 7, {".m.", ".m.", "mmm", "mmm", ".m."}, {{'m', s.mid}});
    drawText(*box, 8, 7, Font::mini, "MJÖLK", s.dark);
    return box;
}

std::unique_ptr<Image> drawSteelBlock() {
    // A thick riveted steel frame around a recessed checker plate: plainly nothing a ball
    // will break.
    auto block = canvas(32, 18, clear);
    Image& b = *block;
    brick(b, steel(9), steel(1));
    hline(b, 1, 30, 1, steel(14));
    hline(b, 2, 29, 2, steel(12));
    vline(b, 1, 1, 16, steel(13));
    vline(b, 2, 2, 15, steel(11));
    hline(b, 2, 30, 16, steel(4));
    hline(b, 3, 29, 15, steel(6));
    vline(b, 30, 2, 16, steel(4));
    vline(b, 29, 3, 15, steel(6));
    // The recess: shadowed at its top and left, lit at its bottom and right.
    b.fillRect(6, 5, 20, 8, steel(7));
    hline(b, 5, 26, 4, steel(3));
    vline(b, 5, 4, 13, steel(3));
    hline(b, 6, 26, 13, steel(12));
    vline(b, 26, 5, 13, steel(12));
    for (int row = 0; row < 2; ++row)
        for (int col = 0; col < 5; ++col) {
            int x = 7 + col * 4 + (row % 2) * 2, y = 6 + row * 3;
            if (x + 1 > 25) continue;
            plot(b, x, y + 1, steel(11));
            plot(b, x + 1, y, steel(13));
            plot(b, x + 1, y + 1, steel(4));
        }
    for (int x : {2, 28})
        for (int y : {2, 14})
            stamp(b, x, y, {"hl", "ld"}, {{'h', white}, {'l', steel(10)}, {'d', steel(2)}});
    return block;
}

std::unique_ptr<Image> drawTruck() {
    // Side view, driving right: a shiny steel milk tank on a low chassis, the dairy's blue
    // cab in front, three wheels on the bottom row.
    auto truck = canvas(73, 22, clear);
    Image& t = *truck;

    // Tank: a capsule 51 wide, 15 high, shaded in bands from a bright top to a dark belly.
    constexpr std::array<Colour, 15> tankRow = {
        steel(4),  steel(13), steel(15), white,    steel(14), steel(12), steel(12), steel(11),
        steel(10), steel(10), steel(9),  steel(8), steel(7),  steel(6),  steel(3)};
    auto inTank = [](int x, int y) {
        constexpr int left = 1, right = 51, top = 0, bottom = 14, r = 6;
        if (x < left || x > right || y < top || y > bottom) return false;
        int cx = x < left + r ? left + r : (x > right - r ? right - r : x);
        int cy = y < top + r ? top + r : (y > bottom - r ? bottom - r : y);
        int dx = x - cx, dy = y - cy;
        return dx * dx + dy * dy <= r * r + 2;
    };
    for (int y = 0; y < 15; ++y)
        for (int x = 0; x < 53; ++x) {
            if (!inTank(x, y)) continue;
            bool edge =
                !inTank(x - 1, y) || !inTank(x + 1, y) || !inTank(x, y - 1) || !inTank(x, y + 1);
            plot(t, x, y, edge ? steel(3) : tankRow[y]);
        }
    // The dairy's stripe with its name, and the manhole covers on top.
    for (int x = 2; x <= 50; ++x)
        for (int y = 6; y <= 10; ++y)
            if (inTank(x - 1, y) && inTank(x + 1, y)) plot(t, x, y, y == 6 ? dairy(11) : dairy(8));
    hline(t, 3, 49, 11, dairy(4));
    drawText(t, 17, 6, Font::mini, "TELVO", white);
    for (int x : {12, 36}) stamp(t, x, 0, {"olllo"}, {{'o', steel(3)}, {'l', steel(9)}});

    // Chassis under tank and cab, with mudguards over the wheels.
    t.fillRect(2, 15, 69, 2, asphalt(3));
    hline(t, 2, 70, 15, asphalt(6));

    // A locker for the hose between the tank's wheels, and the tail light.
    t.fillRect(19, 15, 14, 4, dairy(6));
    hline(t, 19, 32, 15, dairy(10));
    hline(t, 19, 32, 18, dairy(2));
    vline(t, 19, 15, 18, dairy(2));
    vline(t, 32, 15, 18, dairy(2));
    vline(t, 26, 16, 17, dairy(3));
    stamp(t, 1, 14, {"rR", "rR"}, {{'r', red(4)}, {'R', red(10)}});

    // Cab, a rounded cab-over with a big side window, facing right.
    // clang-format off
    stamp(t, 53, 1,
          {
              "..ooooooooooooo....",
              ".oLLLLLLLLLLLLLoo..",
              "oLMMMMMMMMMMMMMMLo.",
              "oLMgggggggggggGMMo.",
              "oLMgssggggggggGMMo.",
              "oLMgsgggggggggGMMo.",
              "oLMggggggggggGGMMo.",
              "oLMMMMMMMMMMMMMMMMo",
              "oLMMMMMMDMMMMMMMMyo",
              "oLMMMMMMDMhhMMMMMyo",
              "oLMMMMMMDMMMMMMMMMo",
              "oDDDDDDDDDDDDDDDDDo",
              "ccccccccccccccccWWo",
              "cWWWWWWccccccccWWWo",
          },
          {{'o', dairy(1)}, {'L', dairy(11)}, {'M', dairy(8)}, {'D', dairy(5)}, {'g', sky(9)},
           {'G', sky(6)}, {'s', sky(15)}, {'y', yellow(13)}, {'h', dairy(13)},
           {'c', asphalt(3)}, {'W', steel(12)}});
    // clang-format on
    plot(t, 60, 0, orange(11));  // marker lamp on the roof
    plot(t, 61, 0, orange(11));
    // Wheels: black tyres, bright hubs.
    for (int cx : {12, 40, 63})
        // clang-format off
        stamp(t, cx - 3, 15,
              {
                  "..ooo..",
                  ".oKKKo.",
                  "oKhhlKo",
                  "oKhHlKo",
                  "oKlllKo",
                  ".oKKKo.",
                  "..ooo..",
              },
              {{'o', asphalt(0)}, {'K', asphalt(4)}, {'h', steel(14)}, {'H', white},
               {'l', steel(9)}});
    // clang-format on
    return truck;
}

}  // namespace tankrusch::art
