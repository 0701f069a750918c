// SPDX-License-Identifier: GPL-3.0-or-later
// The game's sounds, synthesised: RIFF WAVE files of 8-bit unsigned mono PCM.
#pragma once

#include <cstdint>
#include <vector>

namespace tankrusch::art {

// A drop caught by the truck: a bright rising "bloop". 8000 samples per second.
std::vector<std::uint8_t> catchSound();
// A drop splashing on the road: a short damped splat. 8000 samples per second.
std::vector<std::uint8_t> splashSound();
// A new ball served: a cheerful two-note horn. 11025 samples per second.
std::vector<std::uint8_t> serveSound();

// Samples in -1 .. 1 as a WAVE file.
std::vector<std::uint8_t> encodeWave(int sampleRate, const std::vector<double>& samples);

}  // namespace tankrusch::art
