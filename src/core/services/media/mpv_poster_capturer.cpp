#include "services/media/poster_capturer.h"
#include "services/media/mpv_library.h"
#include "services/media/poster_image.h"
#include "services/media/video_tuning.h"
#include "utils/async.h"
#include "utils/clock.h"

#include <QCoro/QCoroFuture>
#include <QImage>
#include <QObject>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <clocale>
#include <optional>

namespace kv {

namespace {

QString mpvError(int code)
{
    const MpvLibrary *mpv = mpvLibrary();
    return mpv ? QString::fromUtf8(mpv->error_string(code)) : mpvLoadError();
}

// One headless libmpv player, driven from the UI thread. libmpv wakes us from its own thread; the
// wake-up is posted to this object and the events are read here. Destroying the session detaches the
// wake-up first and hands the handle to a worker, because closing a player that is still reading from
// the network can take a while.
class MpvSession : public QObject
{
public:
    MpvSession() = default;
    MpvSession(const MpvSession &) = delete;
    MpvSession &operator=(const MpvSession &) = delete;

    ~MpvSession() override
    {
        m_limit.stop();
        if (!m_handle)
            return;
        mpvLibrary()->set_wakeup_callback(m_handle, nullptr, nullptr);
        mpv_handle *h = m_handle;
        m_handle = nullptr;
        QThreadPool::globalInstance()->start([h] { mpvLibrary()->terminate_destroy(h); });
    }

    Result<void> create()
    {
        // libmpv refuses to start under a locale whose decimal separator is not ".".
        std::setlocale(LC_NUMERIC, "C");
        if (!mpvLibrary())
            return Error::other(QStringLiteral("libmpv: ") + mpvLoadError());
        m_handle = mpvLibrary()->create();
        if (!m_handle)
            return Error::other(QStringLiteral("mpv_create thất bại"));

        QList<MpvOption> options = mpvLockdownOptions();
        options += videoOutputConfiguration();
        options += QList<MpvOption>{
            {"vo", "null"},
            {"ao", "null"},
            {"mute", "yes"},
            {"demuxer-max-bytes", "4194304"},
            {"demuxer-max-back-bytes", "4194304"},
            {"msg-level", "all=error"},
            {"idle", "yes"},
            {"keep-open", "yes"},
        };
        for (const MpvOption &o : options) {
            const int rc = mpvLibrary()->set_option_string(m_handle, o.name.constData(), o.value.constData());
            if (rc < 0)
                return Error::other(QString::fromLatin1(o.name) + QStringLiteral(": ") + mpvError(rc));
        }
        if (const int rc = mpvLibrary()->initialize(m_handle); rc < 0)
            return Error::other(QStringLiteral("mpv_initialize: ") + mpvError(rc));

        const MpvOption properties[] = {{"vid", "auto"}, {"stream-buffer-size", "4MiB"}, {"start", "0.5"}, {"pause", "yes"}};
        for (const MpvOption &p : properties) {
            const int rc = mpvLibrary()->set_property_string(m_handle, p.name.constData(), p.value.constData());
            if (rc < 0)
                return Error::other(QString::fromLatin1(p.name) + QStringLiteral(": ") + mpvError(rc));
        }
        mpvLibrary()->observe_property(m_handle, 0, "width", MPV_FORMAT_INT64);
        mpvLibrary()->set_wakeup_callback(m_handle, &MpvSession::wakeUp, this);
        return {};
    }

    // Opens the URL paused; the result of firstFrame() tells when a frame is decoded.
    Result<void> open(const QUrl &url)
    {
        const QByteArray target = url.isLocalFile() ? url.toLocalFile().toUtf8() : url.toEncoded();
        const char *cmd[] = {"loadfile", target.constData(), "replace", nullptr};
        if (const int rc = mpvLibrary()->command(m_handle, cmd); rc < 0)
            return Error::other(QStringLiteral("loadfile: ") + mpvError(rc));
        m_limit.start(MpvPosterCapturer::kFirstFrameLimitMs, [this] {
            m_ready.set(Error::timeout(QStringLiteral("không giải mã được khung hình đầu trong 20 giây")));
        });
        return {};
    }

    PendingResult<Result<void>> &firstFrame() { return m_ready; }

    // The current frame without subtitles.
    Result<QImage> grab()
    {
        const char *cmd[] = {"screenshot-raw", "video", nullptr};
        mpv_node node;
        if (const int rc = mpvLibrary()->command_ret(m_handle, cmd, &node); rc < 0)
            return Error::other(QStringLiteral("screenshot-raw: ") + mpvError(rc));
        qint64 w = 0, h = 0, stride = 0;
        QByteArray format;
        const mpv_byte_array *data = nullptr;
        if (node.format == MPV_FORMAT_NODE_MAP) {
            const mpv_node_list *map = node.u.list;
            for (int i = 0; i < map->num; ++i) {
                const char *key = map->keys[i];
                const mpv_node &v = map->values[i];
                if (v.format == MPV_FORMAT_INT64) {
                    if (qstrcmp(key, "w") == 0)
                        w = v.u.int64;
                    else if (qstrcmp(key, "h") == 0)
                        h = v.u.int64;
                    else if (qstrcmp(key, "stride") == 0)
                        stride = v.u.int64;
                } else if (v.format == MPV_FORMAT_STRING && qstrcmp(key, "format") == 0) {
                    format = v.u.string;
                } else if (v.format == MPV_FORMAT_BYTE_ARRAY && qstrcmp(key, "data") == 0) {
                    data = v.u.ba;
                }
            }
        }
        QImage image;
        const bool shapeOk = w > 0 && h > 0 && w <= 16384 && h <= 16384 && stride >= w * 4 && data
                             && qint64(data->size) >= stride * h;
        if (shapeOk && (format == "bgr0" || format == "bgra")) {
            // bgr0 is B, G, R, X in memory: 0xXXRRGGBB on a little-endian machine, which RGB32 reads
            // when the X byte is ignored; converting to RGB888 drops it.
            const QImage view(static_cast<const uchar *>(data->data), int(w), int(h), int(stride),
                              QImage::Format_RGB32);
            image = view.convertToFormat(QImage::Format_RGB888);
        }
        mpvLibrary()->free_node_contents(&node);
        if (!shapeOk)
            return QImage();
        if (image.isNull())
            return Error::other(QStringLiteral("định dạng khung hình lạ: ") + QString::fromLatin1(format));
        return image;
    }

private:
    static void wakeUp(void *ctx)
    {
        auto *self = static_cast<MpvSession *>(ctx);
        QMetaObject::invokeMethod(self, [self] { self->readEvents(); }, Qt::QueuedConnection);
    }

    void readEvents()
    {
        std::optional<Result<void>> outcome;
        while (m_handle && !outcome) {
            mpv_event *e = mpvLibrary()->wait_event(m_handle, 0);
            if (e->event_id == MPV_EVENT_NONE)
                break;
            switch (e->event_id) {
            case MPV_EVENT_PROPERTY_CHANGE: {
                auto *p = static_cast<mpv_event_property *>(e->data);
                if (p->format == MPV_FORMAT_INT64 && qstrcmp(p->name, "width") == 0)
                    m_width = *static_cast<int64_t *>(p->data);
                break;
            }
            case MPV_EVENT_PLAYBACK_RESTART:
                m_restarted = true;
                break;
            case MPV_EVENT_END_FILE: {
                auto *end = static_cast<mpv_event_end_file *>(e->data);
                const QString why = end->reason == MPV_END_FILE_REASON_ERROR ? mpvError(end->error)
                                                                             : QStringLiteral("video kết thúc");
                outcome = Error::other(QStringLiteral("không mở được video: ") + why);
                break;
            }
            case MPV_EVENT_SHUTDOWN:
                outcome = Error::other(QStringLiteral("trình phát đã đóng"));
                break;
            default:
                break;
            }
            if (m_width >= 1 && m_restarted)
                outcome = Result<void>();
        }
        if (!outcome || m_ready.isSet())
            return;
        m_limit.stop();
        // Resumes the capture, which may end this session: nothing may touch `this` afterwards.
        m_ready.set(*outcome);
    }

    mpv_handle *m_handle = nullptr;
    PendingResult<Result<void>> m_ready;
    Timer m_limit;
    qint64 m_width = 0;
    bool m_restarted = false;
};

} // namespace

QCoro::Task<Result<QByteArray>> MpvPosterCapturer::capture(QUrl url)
{
    if (!isAllowedVideoUrl(url))
        co_return Error::other(QStringLiteral("địa chỉ video không được phép"));

    auto session = std::make_unique<MpvSession>();
    if (auto created = session->create(); !created)
        co_return created.error();
    if (auto opened = session->open(url); !opened)
        co_return opened.error();

    auto firstFrame = session->firstFrame().wait();
    const Result<void> ready = co_await firstFrame;
    if (!ready)
        co_return ready.error();
    co_await sleepFor(kSettleMs);

    const Result<QImage> frame = session->grab();
    session.reset(); // the player is closed whatever the grab gave
    if (!frame)
        co_return frame.error();
    if (frame.value().isNull())
        co_return QByteArray();
    QFuture<QByteArray> shrunk = QtConcurrent::run(&shrinkPoster, frame.value());
    const QByteArray poster = co_await shrunk;
    co_return poster;
}

} // namespace kv
