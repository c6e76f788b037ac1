#include "mpv_video_item.h"

#include "services/media/mpv_library.h"
#include "services/media/video_tuning.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QQuickWindow>
#include <QSGSimpleTextureNode>
#include <QThreadPool>

#include <clocale>

namespace kv {

// The player side of the surface: the states libmpv reports, and the operations on it.
class MpvVideoSurface::Player : public MediaPlayer
{
public:
    explicit Player(MpvVideoSurface *surface) : MediaPlayer(surface), m_surface(surface) {}

    qint64 position() const override { return m_position; }
    qint64 duration() const override { return m_duration; }
    qint64 buffered() const override { return m_buffered; }
    bool playing() const override { return !m_paused && !m_eof && !m_idle && m_opened; }
    bool buffering() const override { return m_cacheWait; }
    bool completed() const override { return m_eof; }
    bool firstFrameDrawn() const override { return m_firstFrame; }
    bool isMpv() const override { return true; }
    QString errorText() const override { return m_error; }

    void play() override { setProperty("pause", "no"); }
    void pause() override { setProperty("pause", "yes"); }
    void seek(qint64 ms) override
    {
        if (!m_surface->m_mpv)
            return;
        const QByteArray secs = QByteArray::number(double(ms) / 1000.0, 'f', 3);
        const char *cmd[] = {"seek", secs.constData(), "absolute+exact", nullptr};
        mpvLibrary()->command(m_surface->m_mpv, cmd);
    }
    void setVolume(int volume) override { setProperty("volume", QByteArray::number(volume)); }
    QCoro::Task<bool> command(QStringList args) override
    {
        if (!m_surface->m_mpv)
            co_return false;
        QList<QByteArray> bytes;
        for (const QString &a : args)
            bytes.append(a.toUtf8());
        std::vector<const char *> argv;
        for (const QByteArray &b : bytes)
            argv.push_back(b.constData());
        argv.push_back(nullptr);
        const quint64 id = m_surface->m_nextReply++;
        PendingResult<bool> reply;
        m_surface->m_replies.insert(id, reply);
        if (mpvLibrary()->command_async(m_surface->m_mpv, id, argv.data()) < 0) {
            m_surface->m_replies.remove(id);
            co_return false;
        }
        const bool ok = co_await reply.wait();
        co_return ok;
    }

    void setProperty(const char *name, const QByteArray &value)
    {
        if (m_surface->m_mpv)
            mpvLibrary()->set_property_string(m_surface->m_mpv, name, value.constData());
    }

    MpvVideoSurface *m_surface;
    qint64 m_position = 0;
    qint64 m_duration = 0;
    qint64 m_buffered = 0;
    bool m_paused = false;
    bool m_eof = false;
    bool m_idle = true;
    bool m_cacheWait = false;
    bool m_opened = false;
    bool m_firstFrame = false;
    QString m_error;
};

namespace {

void wakeUp(void *ctx)
{
    auto *surface = static_cast<MpvVideoSurface *>(ctx);
    QMetaObject::invokeMethod(surface, "onMpvEvents", Qt::QueuedConnection);
}

void renderUpdate(void *ctx)
{
    auto *surface = static_cast<MpvVideoSurface *>(ctx);
    QMetaObject::invokeMethod(surface, "onMpvFrame", Qt::QueuedConnection);
}

// What the view says when libmpv gave up on a video.
QString failureText(int mpvError)
{
    switch (mpvError) {
    case MPV_ERROR_LOADING_FAILED:
        return QStringLiteral("Không tải được video (tệp không tồn tại hoặc mạng lỗi).");
    case MPV_ERROR_UNKNOWN_FORMAT:
        return QStringLiteral("Định dạng video không được hỗ trợ.");
    case MPV_ERROR_NOTHING_TO_PLAY:
        return QStringLiteral("Tệp không có hình hay tiếng để phát.");
    default:
        return QStringLiteral("Trình phát báo lỗi: ") + QString::fromUtf8(mpvLibrary()->error_string(mpvError));
    }
}

} // namespace

MpvVideoSurface::MpvVideoSurface(QQuickItem *parent) : QQuickItem(parent), m_player(new Player(this))
{
    setFlag(ItemHasContents, true);
}

MpvVideoSurface::~MpvVideoSurface()
{
    setInhibited(false);
    if (!m_mpv)
        return;
    const MpvLibrary *mpv = mpvLibrary();
    mpv->set_wakeup_callback(m_mpv, nullptr, nullptr);
    if (m_render) {
        mpv->render_context_set_update_callback(m_render, nullptr, nullptr);
        mpv->render_context_free(m_render);
    }
    mpv_handle *h = std::exchange(m_mpv, nullptr);
    // Closing a player that still reads from the network can take a while.
    QThreadPool::globalInstance()->start([h] { mpvLibrary()->terminate_destroy(h); });
    for (PendingResult<bool> &r : m_replies)
        r.set(false);
}

MediaPlayer *MpvVideoSurface::player() const
{
    return m_player;
}

bool MpvVideoSurface::ensureHandle()
{
    if (m_mpv)
        return true;
    std::setlocale(LC_NUMERIC, "C");
    const MpvLibrary *mpv = mpvLibrary();
    if (!mpv)
        return false;
    m_mpv = mpv->create();
    if (!m_mpv)
        return false;
    QList<MpvOption> options = mpvLockdownOptions();
    options += videoOutputConfiguration();
    options += QList<MpvOption>{{"vo", "libmpv"}, {"keep-open", "yes"}, {"idle", "yes"}, {"msg-level", "all=error"}};
    for (const MpvOption &o : options)
        mpv->set_option_string(m_mpv, o.name.constData(), o.value.constData());
    if (mpv->initialize(m_mpv) < 0) {
        mpv->terminate_destroy(m_mpv);
        m_mpv = nullptr;
        return false;
    }
    mpv_render_param params[] = {{MPV_RENDER_PARAM_API_TYPE, const_cast<char *>(MPV_RENDER_API_TYPE_SW)},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    if (mpv->render_context_create(&m_render, m_mpv, params) < 0)
        m_render = nullptr;
    else
        mpv->render_context_set_update_callback(m_render, &renderUpdate, this);
    mpv->observe_property(m_mpv, 1, "time-pos", MPV_FORMAT_DOUBLE);
    mpv->observe_property(m_mpv, 2, "duration", MPV_FORMAT_DOUBLE);
    mpv->observe_property(m_mpv, 3, "demuxer-cache-time", MPV_FORMAT_DOUBLE);
    mpv->observe_property(m_mpv, 4, "pause", MPV_FORMAT_FLAG);
    mpv->observe_property(m_mpv, 5, "eof-reached", MPV_FORMAT_FLAG);
    mpv->observe_property(m_mpv, 6, "idle-active", MPV_FORMAT_FLAG);
    mpv->observe_property(m_mpv, 7, "paused-for-cache", MPV_FORMAT_FLAG);
    mpv->set_wakeup_callback(m_mpv, &wakeUp, this);
    return true;
}

void MpvVideoSurface::setSource(const QString &source)
{
    if (m_source == source)
        return;
    m_source = source;
    Q_EMIT sourceChanged();
    if (source.isEmpty() || !ensureHandle())
        return;
    m_player->m_firstFrame = false;
    m_player->m_opened = true;
    m_player->m_error.clear();
    Q_EMIT m_player->firstFrameDrawnChanged();
    if (!openTunedVideo(m_mpv, QUrl(source)).ok())
        m_player->m_error = QStringLiteral("Không mở được địa chỉ video này.");
    Q_EMIT m_player->stateChanged();
}

void MpvVideoSurface::onMpvEvents()
{
    drainEvents();
}

void MpvVideoSurface::onMpvFrame()
{
    renderFrame();
}

void MpvVideoSurface::drainEvents()
{
    const MpvLibrary *mpv = mpvLibrary();
    while (m_mpv) {
        mpv_event *e = mpv->wait_event(m_mpv, 0);
        if (!e || e->event_id == MPV_EVENT_NONE)
            break;
        if (e->event_id == MPV_EVENT_COMMAND_REPLY) {
            PendingResult<bool> r = m_replies.take(e->reply_userdata);
            r.set(e->error >= 0);
            continue;
        }
        if (e->event_id == MPV_EVENT_END_FILE) {
            const auto *end = static_cast<mpv_event_end_file *>(e->data);
            if (end && end->reason == MPV_END_FILE_REASON_ERROR) {
                m_player->m_error = failureText(end->error);
                Q_EMIT m_player->stateChanged();
            }
            continue;
        }
        if (e->event_id != MPV_EVENT_PROPERTY_CHANGE)
            continue;
        const auto *p = static_cast<mpv_event_property *>(e->data);
        const bool has = p->format != MPV_FORMAT_NONE && p->data;
        const double d = has && p->format == MPV_FORMAT_DOUBLE ? *static_cast<double *>(p->data) : 0;
        const bool flag = has && p->format == MPV_FORMAT_FLAG && *static_cast<int *>(p->data) != 0;
        switch (e->reply_userdata) {
        case 1:
            m_player->m_position = qint64(d * 1000);
            Q_EMIT m_player->positionChanged();
            break;
        case 2:
            m_player->m_duration = qint64(d * 1000);
            Q_EMIT m_player->durationChanged();
            break;
        case 3:
            m_player->m_buffered = qint64(d * 1000);
            Q_EMIT m_player->positionChanged();
            break;
        case 4: m_player->m_paused = flag; break;
        case 5: m_player->m_eof = flag; break;
        case 6: m_player->m_idle = flag; break;
        case 7: m_player->m_cacheWait = flag; break;
        default: break;
        }
        if (e->reply_userdata >= 4) {
            Q_EMIT m_player->stateChanged();
            setInhibited(m_player->playing());
        }
    }
}

void MpvVideoSurface::renderFrame()
{
    if (!m_render)
        return;
    const MpvLibrary *mpv = mpvLibrary();
    if (!(mpv->render_context_update(m_render) & MPV_RENDER_UPDATE_FRAME))
        return;
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize size = (QSizeF(width(), height()) * dpr).toSize().expandedTo(QSize(2, 2));
    if (m_frame.size() != size)
        m_frame = QImage(size, QImage::Format_RGBX8888);
    int sz[2] = {size.width(), size.height()};
    size_t stride = size_t(m_frame.bytesPerLine());
    char format[] = "rgb0";
    mpv_render_param params[] = {{MPV_RENDER_PARAM_SW_SIZE, sz},
                                 {MPV_RENDER_PARAM_SW_FORMAT, format},
                                 {MPV_RENDER_PARAM_SW_STRIDE, &stride},
                                 {MPV_RENDER_PARAM_SW_POINTER, m_frame.bits()},
                                 {MPV_RENDER_PARAM_INVALID, nullptr}};
    if (mpv->render_context_render(m_render, params) < 0)
        return;
    m_frameDirty = true;
    update();
    if (!m_player->m_firstFrame && m_player->m_duration >= 0 && !m_player->m_idle) {
        m_player->m_firstFrame = true;
        Q_EMIT m_player->firstFrameDrawnChanged();
    }
}

QSGNode *MpvVideoSurface::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<QSGSimpleTextureNode *>(old);
    if (m_frame.isNull()) {
        delete node;
        return nullptr;
    }
    if (!node) {
        node = new QSGSimpleTextureNode();
        node->setOwnsTexture(true);
        node->setFiltering(QSGTexture::Linear);
    }
    if (m_frameDirty || !node->texture()) {
        node->setTexture(window()->createTextureFromImage(m_frame));
        m_frameDirty = false;
    }
    node->setRect(boundingRect());
    return node;
}

void MpvVideoSurface::itemChange(ItemChange change, const ItemChangeData &value)
{
    if (change == ItemSceneChange) {
        if (m_window)
            disconnect(m_window, nullptr, this, nullptr);
        m_window = value.window;
        if (m_window) {
            // Hidden or minimised: pause; a mere loss of focus changes nothing.
            connect(m_window, &QWindow::visibilityChanged, this, [this](QWindow::Visibility v) {
                if (v == QWindow::Hidden || v == QWindow::Minimized)
                    m_player->pause();
            });
        }
    }
    QQuickItem::itemChange(change, value);
}

void MpvVideoSurface::setInhibited(bool inhibited)
{
    if (inhibited == m_inhibitWanted)
        return;
    m_inhibitWanted = inhibited;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    if (!inhibited) {
        if (m_inhibitCookie != 0) {
            QDBusMessage m = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
                                                            QStringLiteral("/org/freedesktop/ScreenSaver"),
                                                            QStringLiteral("org.freedesktop.ScreenSaver"),
                                                            QStringLiteral("UnInhibit"));
            m << m_inhibitCookie;
            bus.asyncCall(m);
            m_inhibitCookie = 0;
        }
        return;
    }
    QDBusMessage m = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.ScreenSaver"),
                                                    QStringLiteral("/org/freedesktop/ScreenSaver"),
                                                    QStringLiteral("org.freedesktop.ScreenSaver"), QStringLiteral("Inhibit"));
    m << QStringLiteral("Kestrovane") << QStringLiteral("Đang phát video");
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(m), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        const QDBusPendingReply<uint> reply = *w;
        if (reply.isError())
            return;
        m_inhibitCookie = reply.value();
        if (!m_inhibitWanted) { // stopped meanwhile
            m_inhibitWanted = true;
            setInhibited(false);
        }
    });
}

} // namespace kv
