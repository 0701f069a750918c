// SPDX-License-Identifier: GPL-3.0-or-later
#include "sounds.h"

#include <algorithm>
#include <cmath>  // floor and lround only: exact everywhere

#include "draw.h"

namespace tankrusch::art {

std::vector<std::uint8_t> encodeWave(int sampleRate, const std::vector<double>& samples) {
    std::vector<std::uint8_t> out;
    auto put16 = [&](std::uint32_t v) {
        out.push_back(static_cast<std::uint8_t>(v));
        out.push_back(static_cast<std::uint8_t>(v >> 8));
    };
    auto put32 = [&](std::uint32_t v) {
        put16(v & 0xFFFF);
        put16(v >> 16);
    };
    auto tag = [&](const char* t) {
        for (int k = 0; k < 4; ++k) out.push_back(static_cast<std::uint8_t>(t[k]));
    };
    std::uint32_t dataSize = static_cast<std::uint32_t>(samples.size());
    std::uint32_t pad = dataSize % 2;  // chunks are word aligned
    tag("RIFF");
    put32(4 + (8 + 16) + (8 + dataSize + pad));
    tag("WAVE");
    tag("fmt ");
    put32(16);
    put16(1);  // PCM
    put16(1);  // mono
    put32(static_cast<std::uint32_t>(sampleRate));
    put32(static_cast<std::uint32_t>(sampleRate));  // bytes per second
    put16(1);                                       // bytes per sample frame
    put16(8);
    tag("data");
    put32(dataSize);
    for (double s : samples) {
        double v = std::clamp(s, -1.0, 1.0) * 127.0;
        out.push_back(static_cast<std::uint8_t>(128 + static_cast<int>(std::lround(v))));
    }
    if (pad) out.push_back(128);
    return out;
}

namespace {

// Attack and release ramps around a held level, all in samples.
double envelope(int i, int length, int attack, int release) {
    if (i < attack) return static_cast<double>(i) / attack;
    if (i > length - release) return std::max(0.0, static_cast<double>(length - i) / release);
    return 1.0;
}

}  // namespace

std::vector<std::uint8_t> catchSound() {
    // A sine gliding up an octave and a half, with a little of its octave for brightness.
    constexpr int rate = 8000, length = rate * 22 / 100;
    std::vector<double> s(length);
    double phase = 0;
    for (int i = 0; i < length; ++i) {
        double t = static_cast<double>(i) / length;
        double frequency = 420 + 1100 * t * t * (3 - 2 * t);
        phase += frequency / rate;
        double level = envelope(i, length, 40, length * 6 / 10) * (1.0 - 0.35 * t);
        s[i] = 0.8 * level * (0.8 * sineTurns(phase) + 0.2 * sineTurns(2 * phase));
    }
    return encodeWave(rate, s);
}

std::vector<std::uint8_t> splashSound() {
    // Filtered noise that dies away fast, over a short falling thump.
    constexpr int rate = 8000, length = rate * 28 / 100;
    std::vector<double> s(length);
    Scatter noise(0x5eed);
    double filtered = 0, phase = 0, decay = 1, thumpDecay = 1;
    for (int i = 0; i < length; ++i) {
        double t = static_cast<double>(i) / rate;
        double white = (static_cast<double>(noise.next() % 2001) - 1000.0) / 1000.0;
        filtered += 0.45 * (white - filtered);
        phase += (180.0 - 260.0 * t) / rate;
        double thump = sineTurns(phase) * thumpDecay;
        s[i] = envelope(i, length, 16, 200) * (0.9 * filtered * decay + 0.5 * thump);
        decay *= 0.998002;       // e^(-16 t): gone within a quarter second
        thumpDecay *= 0.996257;  // e^(-30 t)
    }
    return encodeWave(rate, s);
}

std::vector<std::uint8_t> serveSound() {
    // "Tut-tuut": a fifth going up, each note two slightly detuned reedy voices.
    constexpr int rate = 11025;
    struct Note {
        double frequency;
        int length;
    };
    const Note notes[] = {
        {392.0, rate * 13 / 100}, {0.0, rate * 4 / 100}, {587.33, rate * 30 / 100}};
    std::vector<double> s;
    for (const Note& note : notes) {
        double a = 0, b = 0;
        for (int i = 0; i < note.length; ++i) {
            if (note.frequency == 0) {
                s.push_back(0);
                continue;
            }
            double vibrato = 1.0 + 0.006 * sineTurns(6.0 * i / rate);
            a += note.frequency * vibrato / rate;
            b += note.frequency * 1.006 * vibrato / rate;
            // A pulse wave softened with its fundamental sounds like a small horn.
            auto reed = [](double p) {
                double f = p - std::floor(p);
                return (f < 0.3 ? 1.0 : -0.43) * 0.5 + 0.5 * sineTurns(p);
            };
            double level = envelope(i, note.length, rate / 100, rate * 5 / 100);
            s.push_back(0.42 * level * (reed(a) + reed(b)));
        }
    }
    return encodeWave(rate, s);
}

}  // namespace tankrusch::art
