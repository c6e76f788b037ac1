/*
 * Records voice clips into AAC files through Qt Multimedia. AudioRecorderService picks the file
 * path, remembers it while a clip runs and passes start, stop and cancel on to an AudioRecorder;
 * MediaRecorder is the one built on QMediaRecorder. Stopping is asynchronous, since the file is
 * complete only once the recorder reports the stopped state. The owner may be destroyed during
 * that wait, so code after it works on local copies or checks first that the recorder still
 * exists.
 */
#include "features/chat/attachments/audio_recorder_service.h"

#include "utils/async.h"
#include "utils/clock.h"
#include "utils/log.h"
#include "utils/private_file.h"

#include <QAudioDevice>
#include <QAudioInput>
#include <QDir>
#include <QFile>
#include <QMediaCaptureSession>
#include <QMediaDevices>
#include <QMediaFormat>
#include <QMediaRecorder>
#include <QPointer>
#include <QStandardPaths>
#include <QUrl>

namespace kv {

using namespace Qt::Literals::StringLiterals;

namespace {

// Stops within this time or counts as failed.
constexpr int kStopTimeoutMs = 5000;

class MediaRecorder final : public AudioRecorder
{
public:
    MediaRecorder() = default;
    // Ends a recording that is still running when its owner goes away.
    ~MediaRecorder() override
    {
        if (m_capture && m_capture->recorder.recorderState() != QMediaRecorder::StoppedState)
            m_capture->recorder.stop();
    }

    bool canRecord() const override { return !QMediaDevices::audioInputs().isEmpty(); }
    qint64 recordedMs() const override { return m_capture ? m_capture->recorder.duration() : 0; }

    // Encoder and device are checked before ensureCapture(), so a refused start creates no capture
    // session.
    QCoro::Task<std::optional<QString>> start(QString path) override
    {
        if (!mediaRecorderHasAac())
            co_return u"hệ thống không có bộ mã hoá AAC cho MPEG-4"_s;
        const QAudioDevice device = QMediaDevices::defaultAudioInput();
        if (device.isNull())
            co_return u"không có thiết bị thu âm"_s;
        Capture &capture = ensureCapture();
        // The session only borrows the input, so m_input must keep it alive. A new one for each
        // recording follows a changed default microphone.
        m_input = std::make_unique<QAudioInput>(device);
        capture.session.setAudioInput(m_input.get());
        capture.recorder.setOutputLocation(QUrl::fromLocalFile(path));
        // Set before record(), so that cancel() can remove the file even if recording fails.
        m_path = path;
        capture.recorder.record();
        // Sees only errors raised by the time record() returns; stop() checks again for later
        // ones.
        if (capture.recorder.error() != QMediaRecorder::NoError)
            co_return capture.recorder.errorString();
        co_return std::nullopt;
    }

    QCoro::Task<std::optional<QString>> stop() override
    {
        // m_path is set only once the capture exists, so this returns an empty path, which is not
        // the failure value.
        if (!m_capture) {
            QString path = m_path;
            co_return path;
        }
        QMediaRecorder &rec = m_capture->recorder;
        // Tells after the wait whether the recorder, and with it `rec`, still exists.
        QPointer<QMediaRecorder> recorder(&rec);
        if (rec.recorderState() == QMediaRecorder::StoppedState) {
            if (rec.error() != QMediaRecorder::NoError)
                co_return std::nullopt;
            // A copy: GCC 12 moves from a member named in co_return, which would empty the path.
            QString path = m_path;
            co_return path;
        }
        // Both the state signal and the timer answer this one result: true once stopped, false
        // after 5000 ms. The signal is connected before rec.stop(), because a state change made
        // during that call would otherwise be missed.
        PendingResult<bool> stopped;
        QMetaObject::Connection c = QObject::connect(&rec, &QMediaRecorder::recorderStateChanged,
                                                     [stopped](QMediaRecorder::RecorderState s) mutable {
                                                         if (s == QMediaRecorder::StoppedState)
                                                             stopped.set(true);
                                                     });
        const Clock::TimerId timeout = clock().schedule(kStopTimeoutMs, [stopped]() mutable { stopped.set(false); });
        rec.stop();
        const bool ok = co_await stopped.wait();
        clock().cancel(timeout);
        // Must come before any use of `rec` or a member, which are gone if the room closed
        // meanwhile.
        if (!recorder)
            co_return std::nullopt;
        QObject::disconnect(c);
        const QUrl actual = rec.actualLocation();
        if (!ok || rec.error() != QMediaRecorder::NoError)
            co_return std::nullopt;
        // An empty string means stopped, but without a local path; AudioRecorderService::stop()
        // then uses the path it asked for.
        co_return actual.isLocalFile() ? actual.toLocalFile() : QString();
    }

    // The task from stop() runs up to its first wait straight away, and m_path is copied before
    // this coroutine waits, so nothing of the object is needed afterwards. Both paths are removed
    // because the recorder may have written to another place than planned.
    QCoro::Task<> cancel() override
    {
        QCoro::Task<std::optional<QString>> stopping = stop();
        const QString planned = m_path;
        const std::optional<QString> path = co_await std::move(stopping);
        if (path && !path->isEmpty())
            QFile::remove(*path);
        if (!planned.isEmpty())
            QFile::remove(planned);
    }

private:
    // The capture session and recorder come into being on the first recording: a room that never
    // records does not load the multimedia backend.
    struct Capture
    {
        QMediaCaptureSession session;
        QMediaRecorder recorder;
    };
    // The settings are applied once and serve all later recordings. At a constant 96,000 bit/s a
    // minute of sound takes about 720,000 bytes, plus the container's own.
    Capture &ensureCapture()
    {
        if (!m_capture) {
            m_capture = std::make_unique<Capture>();
            m_capture->session.setRecorder(&m_capture->recorder);
            QMediaFormat format(QMediaFormat::Mpeg4Audio);
            format.setAudioCodec(QMediaFormat::AudioCodec::AAC);
            QMediaRecorder &r = m_capture->recorder;
            r.setMediaFormat(format);
            r.setAudioBitRate(96000);
            r.setAudioSampleRate(44100);
            r.setAudioChannelCount(2);
            r.setEncodingMode(QMediaRecorder::ConstantBitRateEncoding);
            r.setQuality(QMediaRecorder::HighQuality);
        }
        return *m_capture;
    }

    std::unique_ptr<Capture> m_capture;
    std::unique_ptr<QAudioInput> m_input;
    QString m_path;
};

} // namespace

// Naming the container first limits the answer to codecs that can be encoded into MPEG-4 audio.
bool mediaRecorderHasAac()
{
    QMediaFormat format(QMediaFormat::Mpeg4Audio);
    return format.supportedAudioCodecs(QMediaFormat::Encode).contains(QMediaFormat::AudioCodec::AAC);
}

std::unique_ptr<AudioRecorder> makeMediaRecorder()
{
    return std::make_unique<MediaRecorder>();
}

// Takes ownership. A null recorder is allowed: starting gives false, stopping an empty path.
AudioRecorderService::AudioRecorderService(std::unique_ptr<AudioRecorder> recorder) : m_recorder(std::move(recorder)) {}

AudioRecorderService::~AudioRecorderService() = default;

// Uses the cache location where the platform has no runtime directory.
QString AudioRecorderService::clipDirectory()
{
    QString base = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (base.isEmpty())
        base = QStandardPaths::writableLocation(QStandardPaths::CacheLocation);
    const QString dir = base + u"/kestrovane-voice"_s;
    ensurePrivateDirectory(dir);
    return dir;
}

QCoro::Task<bool> AudioRecorderService::start()
{
    // Stays false when there is no microphone, so lastStartFailed() tells a refused start from a
    // failed one.
    m_startFailed = false;
    if (!m_recorder || !m_recorder->canRecord())
        co_return false;
    const QString path = clipDirectory() + u"/voice_%1.m4a"_s.arg(clock().nowMs());
    QCoro::Task<std::optional<QString>> starting = m_recorder->start(path);
    const std::optional<QString> error = co_await std::move(starting);
    // Members are used after the wait here, so the service must outlive it. MediaRecorder::start()
    // never suspends; another recorder might.
    if (error) {
        logLine(u"[voice] ", u"không bắt đầu ghi âm được: "_s + *error);
        m_startFailed = true;
        co_return false;
    }
    m_currentPath = path;
    co_return true;
}

QCoro::Task<QString> AudioRecorderService::stop()
{
    if (!m_recorder)
        co_return QString();
    // Nothing of this object is touched after the wait: the room may be gone by then.
    const QString current = m_currentPath;
    // Cleared before the wait, so currentPath() is already empty while the file is being finished.
    m_currentPath.clear();
    QCoro::Task<std::optional<QString>> stopping = m_recorder->stop();
    const std::optional<QString> reported = co_await std::move(stopping);
    if (!reported)
        co_return QString();
    // Three outcomes: no value gives an empty result, an empty path gives the requested one, and a
    // reported path wins over it.
    co_return reported->isEmpty() ? current : *reported;
}

// Deleting the file is left to the recorder; no member is touched after the wait.
QCoro::Task<> AudioRecorderService::cancel()
{
    m_currentPath.clear();
    if (m_recorder) {
        QCoro::Task<> cancelling = m_recorder->cancel();
        co_await std::move(cancelling);
    }
}

} // namespace kv
