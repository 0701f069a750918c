// SPDX-License-Identifier: GPL-3.0-or-later
// The PCM samples and format of a RIFF WAVE file, as the sound player feeds them to the audio
// device. Only uncompressed PCM of 8 or 16 bits is understood; anything else, or a file cut
// short, gives nothing.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace tankrusch {

// The sample rates that are played; a file at any other rate is refused.
inline constexpr int minWaveRate = 4000;
inline constexpr int maxWaveRate = 48000;
// The longest sound that is converted for an output; the game's own last under a second.
inline constexpr int maxConvertedSeconds = 5;

struct WaveData {
    int channels = 0;
    int sampleRate = 0;
    int bitsPerSample = 0;                  // 8 (unsigned) or 16 (signed, little-endian)
    std::span<const std::uint8_t> samples;  // points into the file's bytes
};

std::optional<WaveData> parseWave(std::span<const std::uint8_t> file);

// The sound as signed 16-bit samples at another rate and channel count (linear interpolation;
// channels are mixed down and copied up), for an audio output that does not take the file's
// own format. Nothing for a sound longer than maxConvertedSeconds or a rate outside the
// accepted ones: it stays silent.
std::vector<std::int16_t> convertWave(const WaveData& wave, int sampleRate, int channels);

}  // namespace tankrusch
