// SPDX-License-Identifier: GPL-3.0-or-later
// QtSoundPlayer: plays the WAVE resources through Qt Multimedia, straight from the program's
// own bytes, asynchronously. A new sound stops the one playing.
//
// Without an audio output (a headless machine) it stays silent: no error is shown, the
// audio backend's own complaints are kept off the terminal, one line on stderr says that
// the game plays without sound, and play() costs nothing.
#pragma once

#include <QAudioDevice>
#include <QBuffer>
#include <memory>

#include "platform/resources.h"
#include "platform/sound.h"

class QAudioSink;

namespace tankrusch {

class QtSoundPlayer final : public SoundPlayer {
  public:
    explicit QtSoundPlayer(const Resources& resources);
    ~QtSoundPlayer() override;

    void play(int waveId) override;

    // False when there is no audio output to play on.
    bool hasOutput() const { return !device.isNull(); }
    // While a sound is being played out: Qt's audio output is fed from the event loop.
    bool isPlaying() const;

  private:
    const Resources& resources;
    QAudioDevice device;
    QBuffer buffer;                    // the sound playing, read by the sink
    std::unique_ptr<QAudioSink> sink;  // goes before the buffer it reads
};

}  // namespace tankrusch
