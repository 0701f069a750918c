// SPDX-License-Identifier: GPL-3.0-or-later
// tankrusch-portal: the competition server of the game and its operator commands.
#include <cstdlib>
#include <iostream>

#include "portal/cli/command.h"

int main(int argc, char** argv) {
    tankrusch::portal::SystemWallClock clock;
    tankrusch::portal::cli::CommandContext context{
        {},   [](const char* name) { return std::getenv(name); }, std::cin, std::cout, std::cerr,
        clock};
    std::vector<std::string> args(argv + 1, argv + argc);
    return tankrusch::portal::cli::runPortal(args, context);
}
