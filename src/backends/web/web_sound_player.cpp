// SPDX-License-Identifier: GPL-3.0-or-later
#include "web_sound_player.h"

#include <emscripten.h>

#include <vector>

#include "audio/wave_data.h"

namespace tankrusch {

namespace {

// The audio context is made on the first key, inside the key's own event as browsers require.
// clang-format off
EM_JS(void, installAudio, (), {
    if (Module.tankruschAudio !== undefined) return;
    Module.tankruschAudio = null;
    Module.tankruschSounds = {};
    const start = () => {
        if (Module.tankruschAudio) return;
        const Context = window.AudioContext || window.webkitAudioContext;
        if (!Context) return;
        Module.tankruschAudio = new Context();
        Module.tankruschAudio.resume();
    };
    addEventListener("keydown", start);
    addEventListener("pointerdown", start);
});
// clang-format on

// clang-format off
EM_JS(int, audioRunning, (),
      { return Module.tankruschAudio && Module.tankruschAudio.state === "running" ? 1 : 0; });
// clang-format on

// clang-format off
EM_JS(void, keepSound, (int id, const std::int16_t* samples, int count, int rate), {
    const context = Module.tankruschAudio;
    const buffer = context.createBuffer(1, Math.max(count, 1), rate);
    const channel = buffer.getChannelData(0);
    const source = new Int16Array(HEAPU8.buffer, samples, count);
    for (let i = 0; i < count; ++i) channel[i] = source[i] / 32768;
    Module.tankruschSounds[id] = buffer;
});
// clang-format on

// A new sound replaces the one playing.
// clang-format off
EM_JS(void, playSound, (int id), {
    const context = Module.tankruschAudio;
    const buffer = Module.tankruschSounds[id];
    if (!context || !buffer) return;
    if (Module.tankruschPlaying) {
        // The node stays stored after its sound has run out, so this may stop one that is already
        // silent; an exception here must not keep the new sound from starting.
        try {
            Module.tankruschPlaying.stop();
        } catch (e) {
        }
    }
    const node = context.createBufferSource();
    node.buffer = buffer;
    node.connect(context.destination);
    node.start();
    Module.tankruschPlaying = node;
});
// clang-format on

}  // namespace

// Keeps only a reference: the resources must outlive the player, since play() reads them later.
WebSoundPlayer::WebSoundPlayer(const Resources& resources) : resources(resources) {
    installAudio();
}

// Decodes a wave the first time it is played with the audio running; later calls reuse the page's
// buffer under the same id.
void WebSoundPlayer::play(int waveId) {
    // Must come before the lookup: keepSound() needs the context to make its buffer. A sound asked
    // for earlier is dropped, not queued, and gets no entry in the map.
    if (!audioRunning()) return;
    auto known = handedOver.find(waveId);
    if (known == handedOver.end()) {
        bool usable = false;
        if (auto file = resources.find(ResourceType::wave, waveId)) {
            if (auto wave = parseWave(*file)) {
                // Keeps the wave's own rate, as Web Audio resamples on playing. keepSound() scales
                // to floats: 16384 becomes 0.5, -32768 becomes -1.
                const std::vector<std::int16_t> samples = convertWave(*wave, wave->sampleRate, 1);
                if (!samples.empty()) {
                    // The page copies the samples, so the vector may go afterwards.
                    keepSound(waveId, samples.data(), static_cast<int>(samples.size()),
                              wave->sampleRate);
                    usable = true;
                }
            }
        }
        // Failures are remembered too, so a missing or unreadable wave is not parsed again.
        known = handedOver.emplace(waveId, usable).first;
    }
    // A refused wave leaves the sound now playing alone.
    if (known->second) playSound(waveId);
}

}  // namespace tankrusch
