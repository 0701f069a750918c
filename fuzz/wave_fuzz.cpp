// SPDX-License-Identifier: GPL-3.0-or-later
// A WAVE file of any bytes, read and converted as for an output of another format.
#include <cstddef>
#include <cstdint>

#include "audio/wave_data.h"

using namespace tankrusch;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    auto wave = parseWave(std::span(data, size));
    if (wave) {
        convertWave(*wave, 48000, 2);
        convertWave(*wave, 8000, 1);
    }
    return 0;
}
