#include "icon.h"

#include "draw.h"

namespace tankrusch::art {

namespace {
const Legend iconLegend{{'o', dairy(1)}, {'D', dairy(5)}, {'M', dairy(8)}, {'L', dairy(11)},
                        {'S', dairy(14)}, {'W', white},   {'m', milk(9)},  {'b', blue(9)},
                        {'r', red(3)},    {'R', red(8)},  {'H', red(12)},  {'k', red(5)}};
}

std::unique_ptr<Image> drawIcon16() {
    auto icon = canvas(16, 16, clear);
    stamp(*icon, 0, 0,
          {
              ".....oooo.......",
              "....oLLLMo......",
              "...oLLLMMDo.....",
              "..oSSSSLLMDo....",
              "..oWWWWWWMDo....",
              "..oMMMMMMMDo....",
              "..oWWWWWWmDo....",
              "..oWWbWWWmDo....",
              "..oWbbbWWmDo....",
              "..oWWbWWWm.rrr..",
              "..oWWWWWWrRHHRr.",
              "..oMMMMMMrRHWRr.",
              "..oMMMMMMrRRRkr.",
              "..oDDDDDDrRRkkr.",
              "...oooooo.rkkr..",
              "...........rr...",
          },
          iconLegend);
    return icon;
}

std::unique_ptr<Image> drawIcon32() {
    auto icon = canvas(32, 32, clear);
    stamp(*icon, 0, 0,
          {
              "..........oooooooo..............",
              "..........oSSSSSLo..............",
              "..........oooooooo..............",
              ".........oLLLLLLMMo.............",
              "........oLLLLLLLMMDo............",
              ".......oLLLLLLLLMMDDo...........",
              "......oSSSSSSSSSLMMDDo..........",
              ".....oSSSSSSSSSSSLMMDDo.........",
              ".....oooooooooooooLMMDo.........",
              ".....oMMMMMMMMMMMMoMMDo.........",
              ".....oMMMMMMMMMMMMoMMDo.........",
              ".....oWWWWWWWWWWWWoMDDo.........",
              ".....oWWWWWWWWWWWmoMDDo.........",
              ".....oWWWWWbWWWWWmoMDDo.........",
              ".....oWWWWbbbWWWWmoMDDo.........",
              ".....oWWWWbbbWWWWmoMDDo.........",
              ".....oWWWbbbbbWWWmoMDDo.........",
              ".....oWWWbbbbbWWWmoMDDo.........",
              ".....oWWWWbbbWWWWmoMDo..rrrrr...",
              ".....oWWWWWWWWWWWmoMDorrRRRRRrr.",
              ".....ommmmmmmmmmmmoMorRRHHHRRRkr",
              ".....oMMMMMMMMMMMMoMorRHHWWHRRkr",
              ".....oMMMMMMMMMMMMoMrRRHWWHRRRkk",
              ".....oMMMMMMMMMMMMoDrRRHHHRRRRkk",
              ".....oMMMMMMMMMMMMoDrRRRRRRRRkkk",
              ".....oMMMMMMMMMMMMoDrRRRRRRRkkkk",
              ".....oDDDDDDDDDDDDoDorRRRRRkkkkr",
              ".....oDDDDDDDDDDDDoo.rkRRkkkkkr.",
              ".....oooooooooooooo...rrkkkkrr..",
              "........................rrrr....",
              "................................",
              "................................",
          },
          iconLegend);
    return icon;
}

}  // namespace tankrusch::art
