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
    MediaRecorder()
    {
        m_session.setRecorder(&m_recorder);
        QMediaFormat format(QMediaFormat::Mpeg4Audio);
        format.setAudioCodec(QMediaFormat::AudioCodec::AAC);
        m_recorder.setMediaFormat(format);
        m_recorder.setAudioBitRate(96000);
        m_recorder.setAudioSampleRate(44100);
        m_recorder.setAudioChannelCount(2);
        m_recorder.setEncodingMode(QMediaRecorder::ConstantBitRateEncoding);
        m_recorder.setQuality(QMediaRecorder::HighQuality);
    }
    ~MediaRecorder() override
    {
        if (m_recorder.recorderState() != QMediaRecorder::StoppedState)
            m_recorder.stop();
    }

    bool canRecord() const override { return !QMediaDevices::audioInputs().isEmpty(); }
    qint64 recordedMs() const override { return m_recorder.duration(); }

    QCoro::Task<std::optional<QString>> start(QString path) override
    {
        if (!mediaRecorderHasAac())
            co_return u"hệ thống không có bộ mã hoá AAC cho MPEG-4"_s;
        const QAudioDevice device = QMediaDevices::defaultAudioInput();
        if (device.isNull())
            co_return u"không có thiết bị thu âm"_s;
        m_input = std::make_unique<QAudioInput>(device);
        m_session.setAudioInput(m_input.get());
        m_recorder.setOutputLocation(QUrl::fromLocalFile(path));
        m_path = path;
        m_recorder.record();
        if (m_recorder.error() != QMediaRecorder::NoError)
            co_return m_recorder.errorString();
        co_return std::nullopt;
    }

    QCoro::Task<std::optional<QString>> stop() override
    {
        QPointer<QMediaRecorder> recorder(&m_recorder);
        if (m_recorder.recorderState() == QMediaRecorder::StoppedState) {
            if (m_recorder.error() != QMediaRecorder::NoError)
                co_return std::nullopt;
            // A copy: GCC 12 moves from a member named in co_return, which would empty the path.
            QString path = m_path;
            co_return path;
        }
        PendingResult<bool> stopped;
        QMetaObject::Connection c = QObject::connect(&m_recorder, &QMediaRecorder::recorderStateChanged,
                                                     [stopped](QMediaRecorder::RecorderState s) mutable {
                                                         if (s == QMediaRecorder::StoppedState)
                                                             stopped.set(true);
                                                     });
        const Clock::TimerId timeout = clock().schedule(kStopTimeoutMs, [stopped]() mutable { stopped.set(false); });
        m_recorder.stop();
        const bool ok = co_await stopped.wait();
        clock().cancel(timeout);
        if (!recorder)
            co_return std::nullopt;
        QObject::disconnect(c);
        const QUrl actual = m_recorder.actualLocation();
        if (!ok || m_recorder.error() != QMediaRecorder::NoError)
            co_return std::nullopt;
        co_return actual.isLocalFile() ? actual.toLocalFile() : QString();
    }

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
    QMediaCaptureSession m_session;
    QMediaRecorder m_recorder;
    std::unique_ptr<QAudioInput> m_input;
    QString m_path;
};

} // namespace

bool mediaRecorderHasAac()
{
    QMediaFormat format(QMediaFormat::Mpeg4Audio);
    return format.supportedAudioCodecs(QMediaFormat::Encode).contains(QMediaFormat::AudioCodec::AAC);
}

std::unique_ptr<AudioRecorder> makeMediaRecorder()
{
    return std::make_unique<MediaRecorder>();
}

AudioRecorderService::AudioRecorderService(std::unique_ptr<AudioRecorder> recorder) : m_recorder(std::move(recorder)) {}

AudioRecorderService::~AudioRecorderService() = default;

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
    m_startFailed = false;
    if (!m_recorder || !m_recorder->canRecord())
        co_return false;
    const QString path = clipDirectory() + u"/voice_%1.m4a"_s.arg(clock().nowMs());
    QCoro::Task<std::optional<QString>> starting = m_recorder->start(path);
    const std::optional<QString> error = co_await std::move(starting);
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
    m_currentPath.clear();
    QCoro::Task<std::optional<QString>> stopping = m_recorder->stop();
    const std::optional<QString> reported = co_await std::move(stopping);
    if (!reported)
        co_return QString();
    co_return reported->isEmpty() ? current : *reported;
}

QCoro::Task<> AudioRecorderService::cancel()
{
    m_currentPath.clear();
    if (m_recorder) {
        QCoro::Task<> cancelling = m_recorder->cancel();
        co_await std::move(cancelling);
    }
}

} // namespace kv
