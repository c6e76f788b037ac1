/*
 * Runs one voice recording from start to a finished or discarded clip. The public calls launch
 * coroutines that wait for the recorder service, while a one-second ticker counts the length and
 * triggers the automatic stop. Each coroutine checks after its wait that the object still exists
 * before touching members.
 */
#include "features/chat/attachments/voice_recording.h"

#include <QFile>
#include <QPointer>

namespace kv {

using namespace Qt::Literals::StringLiterals;

VoiceRecording::VoiceRecording(std::unique_ptr<AudioRecorder> recorder, QObject *parent)
    : QObject(parent), m_service(std::move(recorder))
{
}

VoiceRecording::~VoiceRecording()
{
    m_ticker.stop();
    // The platform recorder stops as it goes; the unfinished clip is discarded.
    if (m_recording && !m_service.currentPath().isEmpty())
        QFile::remove(m_service.currentPath());
}

QString VoiceRecording::timeTextOf(int seconds)
{
    // Both parts are padded to two digits: 75 gives "01:15" and 300 gives "05:00".
    return u"%1:%2"_s.arg(seconds / 60, 2, 10, QChar(u'0')).arg(seconds % 60, 2, 10, QChar(u'0'));
}

void VoiceRecording::start()
{
    startTask();
}

void VoiceRecording::stopAndSend()
{
    stopTask();
}

void VoiceRecording::cancel()
{
    cancelTask();
}

QCoro::Task<> VoiceRecording::startTask()
{
    if (m_recording || m_starting || (uploadRunning && uploadRunning()))
        co_return;
    QPointer<VoiceRecording> self(this);
    // Blocks a second start while the recorder is still being opened, when m_recording is not yet
    // true.
    m_starting = true;
    QCoro::Task<bool> starting = m_service.start();
    const bool started = co_await std::move(starting);
    if (!self)
        co_return;
    m_starting = false;
    if (!started) {
        // The permission hint is shown only when the service does not report the start itself as
        // failed.
        if (!m_service.lastStartFailed())
            Q_EMIT toastRequested(u"Không ghi âm được — hãy cấp quyền micro cho ứng dụng"_s);
        co_return;
    }
    m_recording = true;
    m_seconds = 0;
    m_ticker.startPeriodic(1000, [this] { tick(); });
    Q_EMIT changed();
}

void VoiceRecording::tick()
{
    if (!m_recording)
        return;
    ++m_seconds;
    // The new count is announced before the limit is checked, so the view gets to show "05:00"
    // before the automatic stop.
    Q_EMIT changed();
    if (m_seconds >= kMaxSeconds)
        stopAndSend();
}

QCoro::Task<> VoiceRecording::stopTask()
{
    if (!m_recording)
        co_return;
    QPointer<VoiceRecording> self(this);
    m_ticker.stop();
    // The member is reset before the length is used, so the count is kept here.
    const int counted = m_seconds;
    QCoro::Task<QString> stopping = m_service.stop();
    const QString path = co_await std::move(stopping);
    if (!self) {
        // With the owner gone nobody will receive the clip, so its file is deleted here.
        if (!path.isEmpty())
            QFile::remove(path);
        co_return;
    }
    m_recording = false;
    m_seconds = 0;
    Q_EMIT changed();
    if (path.isEmpty())
        co_return;
    // Only full ticks count: a clip of 0.9 s counts 0 and is deleted, one of 12.7 s is sent as
    // 12000 ms.
    if (counted < 1) {
        Q_EMIT toastRequested(u"Ghi âm quá ngắn"_s);
        QFile::remove(path);
        co_return;
    }
    if (onClip)
        onClip(path, qint64(counted) * 1000);
    else
        QFile::remove(path);
}

QCoro::Task<> VoiceRecording::cancelTask()
{
    QPointer<VoiceRecording> self(this);
    m_ticker.stop();
    const bool was = m_recording;
    QCoro::Task<> cancelling = m_service.cancel();
    co_await std::move(cancelling);
    // When nothing was being recorded, the service is still told to cancel but no change is
    // announced.
    if (!self || !was)
        co_return;
    m_recording = false;
    m_seconds = 0;
    Q_EMIT changed();
}

} // namespace kv
