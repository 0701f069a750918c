// SPDX-License-Identifier: GPL-3.0-or-later
// The game builds the operator has released: a score is listed only when the program-file
// facts it came with (CRC-32 and size of the game's executable) are those of one of them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "portal/service/wall_clock.h"
#include "portal/store/database.h"

namespace tankrusch::portal {

struct Build {
    long long id = 0;
    std::uint32_t checksum = 0;
    std::uint32_t size = 0;
    std::string label;
    long long addedAt = 0;
};

// The facts of a game binary as the game computes them of itself; nothing when the file
// cannot be read.
struct FileFacts {
    std::uint32_t checksum = 0;
    std::uint32_t size = 0;
};
std::optional<FileFacts> programFileFactsOf(const std::string& path);

class BuildRegistry {
  public:
    BuildRegistry(Database& database, WallClock& clock);

    // The id of the build; an existing build with the same facts keeps its id and label.
    long long add(std::uint32_t checksum, std::uint32_t size, const std::string& label);
    std::vector<Build> list();
    bool remove(long long id);
    bool known(std::uint32_t checksum, std::uint32_t size);

  private:
    Database& database;
    WallClock& clock;
};

}  // namespace tankrusch::portal
