// SPDX-License-Identifier: GPL-3.0-or-later
// The drawing primitives of a frame. They read as ratios to BM_Memcpy120000 (game.cpp, the
// same program): a plain copy of the frame buffer's 120 000 bytes.
#include <benchmark/benchmark.h>

#include <random>
#include <vector>

#include "backends/headless/memory_resources.h"
#include "gfx/image.h"
#include "gfx/rle.h"
#include "resources/embedded_resources.h"

namespace tankrusch {
namespace {

// A background-like picture: long horizontal bands with some detail, as the real one has.
void paintScenery(Image& image) {
    std::mt19937 random(7);
    for (int y = 0; y < image.height; ++y)
        for (int x = 0; x < image.width; ++x)
            image.setPixel(x, y, static_cast<std::uint8_t>(y / 12 + (random() % 16 == 0 ? 3 : 0)));
}

void BM_BlitBackground(benchmark::State& state) {
    Image frame(400, 300), background(400, 300);
    paintScenery(background);
    for (auto _ : state) {
        frame.blit(background, 0, 0);
        benchmark::DoNotOptimize(frame.pixels);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BlitBackground);

// Sixty milk boxes of the game's art (transparent corners).
void BM_BlitSixtySprites(benchmark::State& state) {
    static const EmbeddedResources resources;
    Image frame(400, 300), box(resources, 103);
    for (auto _ : state) {
        for (int i = 0; i < 60; ++i) frame.blit(box, 26 + 34 * (i % 8), 21 + 21 * (i / 8));
        benchmark::DoNotOptimize(frame.pixels);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_BlitSixtySprites);

void BM_DecodeBackground(benchmark::State& state) {
    Image background(400, 300);
    paintScenery(background);
    MemoryResources resources;
    resources.add(ResourceType::rcData, 102, encodeRle(background));
    Image image;
    for (auto _ : state) {
        image.load(resources, 102);
        benchmark::DoNotOptimize(image.pixels);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_DecodeBackground);

}  // namespace
}  // namespace tankrusch
