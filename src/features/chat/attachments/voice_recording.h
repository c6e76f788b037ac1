#pragma once

#include "features/chat/attachments/audio_recorder_service.h"
#include "utils/clock.h"

#include <QObject>
#include <QString>

#include <functional>
#include <memory>

namespace kv {

// The recording of one room: start, the one-second ticker on the program's clock, stop and send, the
// automatic stop at 300 s, the too-short rule and cancel. A finished clip goes to `onClip`.
class VoiceRecording : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool recording READ recording NOTIFY changed)
    Q_PROPERTY(int seconds READ seconds NOTIFY changed)
    // "mm:ss"
    Q_PROPERTY(QString timeText READ timeText NOTIFY changed)

public:
    static constexpr int kMaxSeconds = 300;

    explicit VoiceRecording(std::unique_ptr<AudioRecorder> recorder, QObject *parent = nullptr);
    // A recording still running is cancelled.
    ~VoiceRecording() override;

    bool recording() const { return m_recording; }
    int seconds() const { return m_seconds; }
    QString timeText() const { return timeTextOf(m_seconds); }
    static QString timeTextOf(int seconds);

    // (path, duration in ms): the clip to send; its file belongs to the receiver from then on.
    std::function<void(QString, qint64)> onClip;
    // Whether an upload runs (no recording starts then).
    std::function<bool()> uploadRunning;

    Q_INVOKABLE void start();
    Q_INVOKABLE void stopAndSend();
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    void changed();
    void toastRequested(const QString &message);

private:
    QCoro::Task<> startTask();
    QCoro::Task<> stopTask();
    QCoro::Task<> cancelTask();
    void tick();

    AudioRecorderService m_service;
    bool m_recording = false;
    bool m_starting = false;
    int m_seconds = 0;
    Timer m_ticker;
};

} // namespace kv
