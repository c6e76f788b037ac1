#pragma once

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace kv {

// The platform's audio recorder as the voice clips use it.
class AudioRecorder
{
public:
    virtual ~AudioRecorder() = default;
    // Whether a microphone may be used (an audio input exists).
    virtual bool canRecord() const = 0;
    // Starts recording AAC-LC into an MPEG-4 file at `path`. An error text when it cannot start.
    virtual QCoro::Task<std::optional<QString>> start(QString path) = 0;
    // Stops and finishes the file: the path it wrote (empty when it names none), or none on failure.
    virtual QCoro::Task<std::optional<QString>> stop() = 0;
    // Stops and discards the recording.
    virtual QCoro::Task<> cancel() = 0;
    // How much audio the running recording holds, in milliseconds (0 when the platform does not say).
    virtual qint64 recordedMs() const { return 0; }
};

// Qt Multimedia's recorder: MPEG-4 with AAC, 96,000 bit/s, 44,100 Hz, 2 channels, capture unprocessed.
// Starting fails when the platform has no AAC encoder for MPEG-4 rather than writing another format.
std::unique_ptr<AudioRecorder> makeMediaRecorder();
// Whether this platform can encode AAC into MPEG-4.
bool mediaRecorderHasAac();

// One room's recorder: the output file "voice_<epoch ms>.m4a" in the user's private temporary
// directory (mode 0700), started, stopped and cancelled through the platform recorder.
class AudioRecorderService
{
public:
    explicit AudioRecorderService(std::unique_ptr<AudioRecorder> recorder);
    ~AudioRecorderService();

    // False without a microphone (nothing recorded). A failing start gives false too and logs why.
    QCoro::Task<bool> start();
    // The recorded file, or empty.
    QCoro::Task<QString> stop();
    QCoro::Task<> cancel();
    const QString &currentPath() const { return m_currentPath; }
    qint64 recordedMs() const { return m_recorder ? m_recorder->recordedMs() : 0; }
    bool lastStartFailed() const { return m_startFailed; }

    // The private directory the clips are written to.
    static QString clipDirectory();

private:
    std::unique_ptr<AudioRecorder> m_recorder;
    QString m_currentPath;
    bool m_startFailed = false;
};

} // namespace kv
