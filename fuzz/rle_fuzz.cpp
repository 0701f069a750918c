// SPDX-License-Identifier: GPL-3.0-or-later
// An RLE resource of any bytes, loaded and then drawn onto a screen-sized image.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "backends/headless/memory_resources.h"
#include "gfx/image.h"

using namespace tankrusch;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    MemoryResources resources;
    resources.add(ResourceType::rcData, 1, std::vector<std::uint8_t>(data, data + size));
    Image image(4, 4);
    if (image.load(resources, 1)) {
        Image target(400, 300);
        target.blit(image, -1, -1);
        target.blit(image, 399 - image.width / 2, 299 - image.height / 2);
    }
    return 0;
}
