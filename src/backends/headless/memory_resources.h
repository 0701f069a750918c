// SPDX-License-Identifier: GPL-3.0-or-later
// Resources for tests: whatever bytes the test puts in.
#pragma once

#include <cstdint>
#include <map>
#include <utility>
#include <vector>

#include "platform/resources.h"

namespace tankrusch {

// Serves resources from a map keyed by type and id, which a test fills and empties between
// look-ups.
class MemoryResources final : public Resources {
  public:
    void add(ResourceType type, int id, std::vector<std::uint8_t> bytes) {
        // Adding under a key already present replaces its bytes.
        stored[{type, id}] = std::move(bytes);
    }
    void remove(ResourceType type, int id) { stored.erase({type, id}); }

    std::optional<Bytes> find(ResourceType type, int id) const override {
        auto it = stored.find({type, id});
        // Only an absent key gives nullopt; an entry added with no bytes is still found, with size
        // 0.
        if (it == stored.end()) return std::nullopt;
        return Bytes(it->second.data(), it->second.size());
    }

  private:
    std::map<std::pair<ResourceType, int>, std::vector<std::uint8_t>> stored;
};

}  // namespace tankrusch
