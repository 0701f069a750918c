// SPDX-License-Identifier: GPL-3.0-or-later
// The palette bitmap of any bytes, read by the screen as at start-up.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "backends/headless/memory_display.h"
#include "backends/headless/memory_resources.h"
#include "gfx/bitmap.h"
#include "gfx/screen.h"

using namespace tankrusch;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    bitmapColourTable(Bytes(data, size));
    MemoryResources resources;
    resources.add(ResourceType::bitmap, paletteBitmapId,
                  std::vector<std::uint8_t>(data, data + size));
    MemoryDisplay display;
    Screen screen(resources, display);
    if (screen.createScreen()) screen.present();
    return 0;
}
