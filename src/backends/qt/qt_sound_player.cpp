// SPDX-License-Identifier: GPL-3.0-or-later
#include "backends/qt/qt_sound_player.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>
#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

#include "audio/wave_data.h"

namespace tankrusch {

namespace {

// What the audio backend says while it looks for an output. Qt's message handler is
// process-wide, so this is too, for the moment of the search only.
struct HeldMessages {
    std::mutex lock;
    std::vector<std::pair<QtMsgType, QString>> messages;
};
HeldMessages held;

void holdMessage(QtMsgType type, const QMessageLogContext&, const QString& text) {
    std::lock_guard guard(held.lock);
    held.messages.emplace_back(type, text);
}

// The default audio output; without one, the backend's complaints about the missing sound
// server are dropped and one line of our own says what it means. With one, whatever the
// backend said is passed on as it was.
QAudioDevice findOutput() {
    QtMessageHandler previous = qInstallMessageHandler(holdMessage);
    QAudioDevice device = QMediaDevices::defaultAudioOutput();
    qInstallMessageHandler(previous);
    std::vector<std::pair<QtMsgType, QString>> messages;
    {
        std::lock_guard guard(held.lock);
        messages.swap(held.messages);
    }
    static bool told = false;  // once a run, however many players look
    if (device.isNull()) {
        if (!std::exchange(told, true))
            std::fputs("tankrusch: ingen ljudutgång hittades, spelet spelas utan ljud\n", stderr);
    } else {
        for (const auto& [type, text] : messages) previous(type, QMessageLogContext(), text);
    }
    return device;
}

}  // namespace

QtSoundPlayer::QtSoundPlayer(const Resources& resources)
    : resources(resources), device(findOutput()) {}

QtSoundPlayer::~QtSoundPlayer() {
    if (sink) sink->stop();
}

bool QtSoundPlayer::isPlaying() const {
    return sink && sink->state() == QAudio::ActiveState;
}

void QtSoundPlayer::play(int waveId) {
    if (device.isNull()) return;
    auto bytes = resources.find(ResourceType::wave, waveId);
    if (!bytes) return;
    auto wave = parseWave(*bytes);
    if (!wave) return;

    QAudioFormat format;
    format.setSampleRate(wave->sampleRate);
    format.setChannelCount(wave->channels);
    format.setSampleFormat(wave->bitsPerSample == 8 ? QAudioFormat::UInt8 : QAudioFormat::Int16);
    QByteArray samples;
    if (device.isFormatSupported(format)) {
        // The resource bytes live as long as the program: no copy is needed.
        samples = QByteArray::fromRawData(reinterpret_cast<const char*>(wave->samples.data()),
                                          static_cast<qsizetype>(wave->samples.size()));
    } else {
        // An output that does not take the file's format gets it converted to its own rate.
        QAudioFormat preferred = device.preferredFormat();
        format.setSampleRate(preferred.sampleRate());
        format.setChannelCount(preferred.channelCount());
        format.setSampleFormat(QAudioFormat::Int16);
        if (!device.isFormatSupported(format)) return;
        std::vector<std::int16_t> converted =
            convertWave(*wave, format.sampleRate(), format.channelCount());
        samples = QByteArray(reinterpret_cast<const char*>(converted.data()),
                             static_cast<qsizetype>(converted.size() * sizeof(std::int16_t)));
    }

    if (sink) sink->stop();
    buffer.close();
    buffer.setData(samples);
    buffer.open(QIODevice::ReadOnly);
    if (!sink || sink->format() != format) sink = std::make_unique<QAudioSink>(device, format);
    // The main loop lets Qt run only between its ticks, up to 40 ms apart: a buffer that holds
    // the whole (short) sound is filled at once and never runs dry meanwhile.
    sink->setBufferSize(buffer.size());
    sink->start(&buffer);
}

}  // namespace tankrusch
