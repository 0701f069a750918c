#include "platform/qt/qt_sound_player.h"

#include <QAudioFormat>
#include <QAudioSink>
#include <QMediaDevices>

#include "platform/qt/wave_data.h"

namespace tankrusch {

QtSoundPlayer::QtSoundPlayer(const Resources& resources)
    : resources(resources), device(QMediaDevices::defaultAudioOutput()) {}

QtSoundPlayer::~QtSoundPlayer() {
    if (sink) sink->stop();
}

void QtSoundPlayer::play(int waveId) {
    if (device.isNull()) return;
    auto bytes = resources.find(ResourceType::Wave, waveId);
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
