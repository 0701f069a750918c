// SPDX-License-Identifier: GPL-3.0-or-later
#include "resources/embedded_resources.h"

#include <algorithm>

namespace tankrusch {

// Looks resources up by walking the compiled-in table to its entry with id -1 and taking the first
// match; find ignores the variant, so an icon of a given size needs findIcon.
std::optional<Bytes> EmbeddedResources::find(ResourceType type, int id) const {
    for (const Entry* e = table; e->id != -1; ++e) {
        if (e->type == type && e->id == id) return Bytes(e->data, e->size);
    }
    return std::nullopt;
}

std::optional<Bytes> EmbeddedResources::findIcon(int id, int pixels) const {
    for (const Entry* e = table; e->id != -1; ++e) {
        if (e->type == ResourceType::icon && e->id == id && e->variant == pixels)
            return Bytes(e->data, e->size);
    }
    return std::nullopt;
}

std::vector<int> EmbeddedResources::iconSizes(int id) const {
    std::vector<int> sizes;
    for (const Entry* e = table; e->id != -1; ++e) {
        if (e->type == ResourceType::icon && e->id == id) sizes.push_back(e->variant);
    }
    // The table's order is not relied on; an unknown id gives an empty list.
    std::sort(sizes.begin(), sizes.end());
    return sizes;
}

}  // namespace tankrusch
