// SPDX-License-Identifier: GPL-3.0-or-later
// The resources compiled into the program from the files of resources/.
#pragma once

#include <cstddef>
#include <vector>

#include "platform/resources.h"

namespace tankrusch {

class EmbeddedResources final : public Resources {
  public:
    std::optional<Bytes> find(ResourceType type, int id) const override;

    // An icon of that id at that size in pixels, or nothing.
    std::optional<Bytes> findIcon(int id, int pixels) const;

    // The sizes in which icon `id` exists, smallest first.
    std::vector<int> iconSizes(int id) const;

    struct Entry {
        ResourceType type;
        int id;       // -1 ends the table
        int variant;  // icon size in pixels, else 0
        const unsigned char* data;
        std::size_t size;
    };

  private:
    static const Entry table[];  // generated at configure time
};

}  // namespace tankrusch
