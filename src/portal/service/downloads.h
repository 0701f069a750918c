// SPDX-License-Identifier: GPL-3.0-or-later
// The game as the portal hands it out: the file the operator keeps with `builds add
// --download` (the program itself, or its package), in the database so that every portal
// process serves the same, with its SHA-256 for players to check. The newest file is the one
// offered; the file most recently served is kept in memory.
#pragma once

#include <mutex>
#include <optional>
#include <string>

#include "portal/service/wall_clock.h"
#include "portal/store/database.h"

namespace tankrusch::portal {

inline constexpr std::size_t downloadLargest = 128 * 1024 * 1024;

struct DownloadInfo {
    std::string name;  // the file's name in its address: letters, digits and . _ + -
    long long size = 0;
    std::string sha256;  // hex
    long long addedAt = 0;
};

// Letters, digits and . _ + -, not starting with a dot, at most 100 characters.
bool downloadNameValid(const std::string& name);

class DownloadStore {
  public:
    DownloadStore(Database& database, WallClock& clock);

    // Keeps the file under its name, replacing one of that name; nothing when the name is
    // not valid or the file is larger than downloadLargest.
    std::optional<DownloadInfo> keep(const std::string& name, const std::string& bytes);
    // The file offered now: the newest kept.
    std::optional<DownloadInfo> latest();
    // The bytes of the kept file of that name.
    std::optional<std::string> bytes(const std::string& name);

  private:
    Database& database;
    WallClock& clock;
    std::mutex lock;
    std::string cachedName, cachedSha, cachedBytes;
};

}  // namespace tankrusch::portal
