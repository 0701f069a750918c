// SPDX-License-Identifier: GPL-3.0-or-later
#include "audio/wave_data.h"

#include <algorithm>

namespace tankrusch {

namespace {

// Little-endian whatever the host's byte order. The top byte is widened to unsigned first, because
// 0x80 or more shifted by 24 does not fit a signed int.
std::uint32_t le32(const std::uint8_t* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<std::uint32_t>(p[3]) << 24);
}
std::uint16_t le16(const std::uint8_t* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// Reads four bytes, so the caller must have checked that they are there.
bool tagIs(const std::uint8_t* p, const char* tag) {
    return p[0] == tag[0] && p[1] == tag[1] && p[2] == tag[2] && p[3] == tag[3];
}

}  // namespace

// Walks the chunks in file order and returns at the first data chunk; whatever follows it is not
// read. The samples are a view into the given file bytes, which must outlive the result.
std::optional<WaveData> parseWave(std::span<const std::uint8_t> file) {
    if (file.size() < 12 || !tagIs(file.data(), "RIFF") || !tagIs(file.data() + 8, "WAVE"))
        return std::nullopt;
    WaveData wave;
    bool haveFormat = false;
    std::size_t at = 12;
    // The padding byte of a last chunk may be missing, leaving `at` one past the end.
    while (at + 8 <= file.size()) {
        const std::uint8_t* chunk = file.data() + at;
        std::size_t size = le32(chunk + 4);
        // Cannot wrap below zero, as the loop condition guarantees the eight header bytes.
        std::size_t room = file.size() - at - 8;
        if (tagIs(chunk, "fmt ")) {
            // The fields read below end 16 bytes into the chunk's body, so a shorter chunk would
            // be read past its end.
            if (size < 16 || size > room) return std::nullopt;
            if (le16(chunk + 8) != 1) return std::nullopt;  // PCM only
            wave.channels = le16(chunk + 10);
            wave.sampleRate = static_cast<int>(le32(chunk + 12));
            wave.bitsPerSample = le16(chunk + 22);
            haveFormat = true;
        } else if (tagIs(chunk, "data")) {
            // The sample layout has to be known before the data, so a format chunk that comes
            // later is not looked for.
            if (!haveFormat) return std::nullopt;
            // A data chunk longer than the file keeps what is there.
            wave.samples = file.subspan(at + 8, size < room ? size : room);
            bool known = (wave.bitsPerSample == 8 || wave.bitsPerSample == 16) &&
                         wave.channels >= 1 && wave.channels <= 2 &&
                         wave.sampleRate >= minWaveRate && wave.sampleRate <= maxWaveRate;
            if (!known) return std::nullopt;
            return wave;
        }
        if (size > room) return std::nullopt;
        // A chunk of 5 bytes advances by 8 + 5 + 1 = 14, one of 6 bytes also by 14.
        at += 8 + size + (size & 1);  // chunks are padded to even sizes
    }
    return std::nullopt;
}

namespace {

// Sample i of channel c of the file, as a signed 16-bit value.
int sampleAt(const WaveData& wave, std::size_t frame, int channel) {
    // Eight-bit samples are unsigned around 128: 128 gives 0, 0 gives -32768 and 255 gives 32512.
    if (wave.bitsPerSample == 8) return (wave.samples[frame * wave.channels + channel] - 128) << 8;
    std::size_t at = 2 * (frame * wave.channels + channel);
    return static_cast<std::int16_t>(wave.samples[at] | wave.samples[at + 1] << 8);
}

}  // namespace

// Resamples by linear interpolation and mixes all input channels into one value, written to every
// output channel. Unsupported input gives an empty result.
std::vector<std::int16_t> convertWave(const WaveData& wave, int sampleRate, int channels) {
    std::vector<std::int16_t> out;
    auto accepted = [](int rate) { return rate >= minWaveRate && rate <= maxWaveRate; };
    if (wave.channels <= 0 || channels <= 0 || !accepted(wave.sampleRate) ||
        !accepted(sampleRate) || (wave.bitsPerSample != 8 && wave.bitsPerSample != 16))
        return out;
    std::size_t frameBytes = static_cast<std::size_t>(wave.channels) * (wave.bitsPerSample / 8);
    // Rounds down, dropping an incomplete last frame: 10 bytes of 16-bit stereo make 2 frames.
    std::size_t frames = wave.samples.size() / frameBytes;
    // Without this, frames - 1 below would wrap around.
    if (frames == 0) return out;
    // Bounded by the length in time, so the output's rate cannot blow it up.
    if (frames > static_cast<std::size_t>(maxConvertedSeconds) * wave.sampleRate) return out;
    auto outFrames =
        static_cast<std::size_t>(static_cast<double>(frames) * sampleRate / wave.sampleRate);
    out.reserve(outFrames * channels);
    for (std::size_t f = 0; f < outFrames; ++f) {
        double position = static_cast<double>(f) * wave.sampleRate / sampleRate;
        auto before = static_cast<std::size_t>(position);
        // At twice the rate, 2 frames become 4 at positions 0, 0.5, 1 and 1.5; the last has no
        // successor and repeats frame 1.
        std::size_t after = std::min(before + 1, frames - 1);
        double weight = position - static_cast<double>(before);
        int mixed = 0;
        for (int c = 0; c < wave.channels; ++c) {
            mixed += static_cast<int>(sampleAt(wave, before, c) * (1 - weight) +
                                      sampleAt(wave, after, c) * weight);
        }
        // The average keeps the sum within 16 bits: 100 and 300 give 200.
        auto value = static_cast<std::int16_t>(mixed / wave.channels);
        for (int c = 0; c < channels; ++c) out.push_back(value);
    }
    return out;
}

}  // namespace tankrusch
