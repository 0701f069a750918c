// SPDX-License-Identifier: GPL-3.0-or-later
// A bitmap (file or resource form) of any bytes: parsed, loaded into an image and drawn.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "backends/headless/memory_resources.h"
#include "gfx/bitmap.h"
#include "gfx/image.h"

using namespace tankrusch;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    parseBitmap(Bytes(data, size));
    MemoryResources resources;
    resources.add(ResourceType::bitmap, 1, std::vector<std::uint8_t>(data, data + size));
    Image image(4, 4);
    if (image.load(resources, 1)) {
        Image target(400, 300);
        target.blit(image, 10, 10);
    }
    return 0;
}
