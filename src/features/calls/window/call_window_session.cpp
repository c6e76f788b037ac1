/*
 * Joins the call window to the main window's channel. Incoming calls land in handle(), which
 * stores the snapshot and the speaking set in two observable controllers and hands each snapshot
 * to the media controller. In the other direction go the close actions, the log lines and the
 * media controller's own requests. attach() builds the channel and wires these paths, so anything
 * passed to send() before it is dropped. The providers keep one instance of each controller per
 * container, which is how the session, the media side and the screens share the same state.
 */
#include "features/calls/window/call_window_session.h"

#include "features/calls/window/call_window_media.h"
#include "utils/log.h"
#include "windows/frameless_window.h"

#include <QGuiApplication>
#include <QJsonValue>
#include <QScreen>
#include <QSurfaceFormat>

namespace kv {

// Signals on every call, even when the new snapshot equals the old one. The value is stored before
// the signal, so a slot that reads state() gets the new snapshot.
void CallWindowSnapshotController::setState(std::optional<CallWindowSnapshot> state)
{
    m_state = std::move(state);
    Q_EMIT stateChanged();
}

void CallWindowSpeakingUidsController::setState(std::set<qint64> state)
{
    // A repeated report of the same speakers stops here, so listeners are not woken for {0, 7}
    // followed by {0, 7}.
    if (m_state == state)
        return;
    m_state = std::move(state);
    Q_EMIT stateChanged();
}

const Provider<CallWindowSnapshotController> callWindowSnapshotProvider{
    QStringLiteral("callWindowSnapshotProvider"), [](Ref &) { return std::make_shared<CallWindowSnapshotController>(); },
    ProviderLifetime::KeepAlive};

const Provider<CallWindowSpeakingUidsController> callWindowSpeakingUidsProvider{
    QStringLiteral("callWindowSpeakingUidsProvider"),
    [](Ref &) { return std::make_shared<CallWindowSpeakingUidsController>(); }, ProviderLifetime::KeepAlive};

// Computes the flag once and asks to be rebuilt only when it flips. Going from {5} to {5, 9}
// leaves speaking() true and nothing happens; going on to {} differs from the captured value and
// invalidates the provider, whose next build captures false.
const Provider<bool> callWindowSpeakingProvider{QStringLiteral("callWindowSpeakingProvider"), [](Ref &ref) {
                                                    const auto uids = ref.read(callWindowSpeakingUidsProvider);
                                                    const bool speaking = uids && uids->speaking();
                                                    if (uids) {
                                                        // Shared so that the dispose callback below can
                                                        // still reach the handle after this build has
                                                        // returned. The connection's context object is the
                                                        // uid controller, which outlives a single build, so
                                                        // without that disconnect each rebuild would leave
                                                        // one more slot behind.
                                                        auto conn = std::make_shared<QMetaObject::Connection>();
                                                        const Liveness alive = ref.liveness();
                                                        Ref self = ref;
                                                        *conn = QObject::connect(
                                                            uids.get(), &CallWindowSpeakingUidsController::stateChanged,
                                                            uids.get(), [self, alive, speaking, raw = uids.get()]() mutable {
                                                                if (alive && raw->speaking() != speaking)
                                                                    self.invalidateSelf();
                                                            });
                                                        ref.onDispose([conn] { QObject::disconnect(*conn); });
                                                    }
                                                    return std::make_shared<bool>(speaking);
                                                },
                                                ProviderLifetime::KeepAlive};

// Keeps a reference to the container, not a share of it, so the container has to outlive the
// session.
CallWindowSession::CallWindowSession(ProviderContainer &container, QObject *parent)
    : QObject(parent), m_container(container)
{
}

CallWindowSession::~CallWindowSession()
{
    // The QPointer reads null once the window has been destroyed, so a session that outlives its
    // window skips this.
    if (m_window)
        m_window->removeEventFilter(this);
}

void CallWindowSession::applyWindowOptions(QWindow *window)
{
    if (!window)
        return;
    // A transparent window needs a surface with alpha, set before it is first shown.
    QSurfaceFormat format = window->format();
    format.setAlphaBufferSize(8);
    window->setFormat(format);
    // Adds to the flags the window already has instead of replacing them.
    window->setFlags(window->flags() | Qt::Window | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    window->setMinimumSize(QSize(kMinimumWidth, kMinimumHeight));
    window->resize(kWidth, kHeight);
    // Centred on its screen's free area (a Wayland compositor places it itself).
    if (QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        // Adding the area's own origin keeps the window on its screen when that screen does not
        // start at 0,0. For a free area of 1920 × 1040 at 0,0 the corner is at (1920 - 510) / 2 =
        // 705 and (1040 - 720) / 2 = 160.
        window->setPosition(area.x() + (area.width() - kWidth) / 2, area.y() + (area.height() - kHeight) / 2);
    }
}

void CallWindowSession::attach(qint64 windowId, QWindow *window)
{
    m_windowId = windowId;
    m_window = window;
    // Without a window the channel is still set up; handle() and onWindowClose() test m_window
    // before using it.
    if (window) {
        applyWindowOptions(window);
        // Closing is refused: a close request reaches the close guard instead.
        window->installEventFilter(this);
        // Fires for every change of window state, minimizing included; the property is simply read
        // again.
        connect(window, &QWindow::windowStateChanged, this, &CallWindowSession::maximizedChanged);
    }
    connect(m_container.read(callWindowSnapshotProvider).get(), &CallWindowSnapshotController::stateChanged, this,
            &CallWindowSession::snapshotChanged);
    m_channel = std::make_unique<WindowChannel>(windowId, callWindowChannelName());
    // The callbacks below are stored in other objects, and the media controller belongs to the
    // container, so they hold a QPointer that turns null with the session instead of a bare this.
    // The channel handler still replies in that case, so the caller is not left waiting.
    QPointer self(this);
    m_channel->setMethodHandler([self](const WindowCall &call, WindowReply reply) {
        if (self)
            self->handle(call, reply);
        else
            reply.send();
    });
    const std::shared_ptr<CallWindowMediaController> media = m_container.read(callWindowMediaProvider);
    // The method and argument come by value, so they stay in the coroutine's frame while the call
    // is pending. The session is checked before sending and not touched after the await.
    media->setMessenger([self](QString method, QJsonValue argument) -> QCoro::Task<Result<QJsonValue>> {
        if (!self || !self->m_channel)
            co_return Error::cancelled();
        QCoro::Task<Result<QJsonValue>> sending = self->m_channel->invokeMethod(WindowRegistry::kMainWindowId, method, argument);
        Result<QJsonValue> answer = co_await sending;
        co_return answer;
    });
    media->setLogRelay([self](const QString &line) {
        if (self)
            self->send(QStringLiteral("log"), line);
    });
    // "ready" goes out last, when the handler, messenger and log relay are in place for whatever
    // comes back. The lambda takes the channel as a parameter because captures would die with the
    // temporary lambda at the first suspension, while parameters live in the coroutine's frame.
    [](WindowChannel *channel) -> QCoro::Task<> {
        const QString method = QStringLiteral("ready");
        QCoro::Task<Result<QJsonValue>> sending = channel->invokeMethod(WindowRegistry::kMainWindowId, method);
        (void)co_await sending;
    }(m_channel.get());
}

void CallWindowSession::send(const QString &method, const QJsonValue &argument)
{
    if (!m_channel)
        return;
    [](QPointer<CallWindowSession> self, QString method, QJsonValue argument) -> QCoro::Task<> {
        if (!self || !self->m_channel)
            co_return;
        QCoro::Task<Result<QJsonValue>> sending = self->m_channel->invokeMethod(WindowRegistry::kMainWindowId, method, argument);
        (void)co_await sending;
    }(QPointer(this), method, argument);
}

// Each path replies exactly once. An unreadable payload fails and leaves the stored state as it
// was; an unknown method falls through to the plain reply at the end.
void CallWindowSession::handle(const WindowCall &call, WindowReply reply)
{
    const auto snapshots = m_container.read(callWindowSnapshotProvider);
    const auto speaking = m_container.read(callWindowSpeakingUidsProvider);
    const auto media = m_container.read(callWindowMediaProvider);
    if (call.method == u"state") {
        std::optional<CallWindowSnapshot> snapshot;
        if (call.arguments.isString())
            snapshot = CallWindowSnapshot::decode(call.arguments.toString());
        if (!snapshot) {
            reply.fail(QStringLiteral("không đọc được trạng thái cuộc gọi"));
            return;
        }
        QStringList sharing;
        for (const qint64 uid : snapshot->remoteScreenSharingUids)
            sharing.append(QString::number(uid));
        media->writeLog(QStringLiteral("[SCREEN][TIMER] cửa sổ con NHẬN snapshot screenSharing=%1 remoteScreenSharingUids=[%2] startedAt=%3")
                            .arg(snapshot->screenSharing ? QStringLiteral("true") : QStringLiteral("false"),
                                 sharing.join(QStringLiteral(", ")),
                                 snapshot->startedAt ? snapshotTimeText(*snapshot->startedAt) : QStringLiteral("null")));
        // The screens' state is replaced first and the engine follows through its own queue, so
        // the reply means the snapshot was accepted, not that the media has caught up.
        snapshots->setState(snapshot);
        (void)media->applySnapshot(snapshot); // queued by the controller; not waited for
        // Only a hidden window is shown and activated, so the snapshots that follow during a call
        // do not pull the focus again. This also brings back a window that "closed" has hidden.
        if (m_window && !m_window->isVisible()) {
            m_window->show();
            m_window->raise();
            m_window->requestActivate();
        }
        reply.send();
        return;
    }
    if (call.method == u"speaking") {
        // No argument means that nobody speaks, whereas for "state" it is an error.
        if (call.arguments.isUndefined() || call.arguments.isNull()) {
            speaking->setState({});
        } else {
            const std::optional<std::set<qint64>> uids =
                call.arguments.isString() ? decodeSpeaking(call.arguments.toString()) : std::nullopt;
            if (!uids) {
                reply.fail(QStringLiteral("không đọc được danh sách người đang nói"));
                return;
            }
            speaking->setState(*uids);
        }
        reply.send();
        return;
    }
    if (call.method == u"closed") {
        // Clears everything the call left behind; the null snapshot makes the media controller
        // leave the call.
        if (m_window)
            m_window->hide();
        snapshots->setState(std::nullopt);
        speaking->setState({});
        (void)media->applySnapshot(std::nullopt);
    }
    reply.send();
}

bool CallWindowSession::hasSnapshot() const
{
    const auto snapshots = m_container.read(callWindowSnapshotProvider);
    return snapshots && snapshots->state().has_value();
}

void CallWindowSession::onWindowClose()
{
    const auto snapshots = m_container.read(callWindowSnapshotProvider);
    const std::optional<CallWindowSnapshot> snapshot = snapshots ? snapshots->state() : std::nullopt;
    if (!snapshot) {
        if (m_window)
            m_window->hide();
        return;
    }
    // The order matters: an incoming call that already shows its end screen is dismissed, not
    // declined. The window stays visible here and is hidden when the main window answers with
    // "closed".
    if (snapshot->showEndScreen)
        send(QStringLiteral("dismissEnded"));
    else if (snapshot->isIncoming)
        send(QStringLiteral("decline"), snapshot->callId);
    else
        send(QStringLiteral("hangUp"));
}

bool CallWindowSession::maximized() const
{
    return windowMaximized(m_window);
}

void CallWindowSession::minimize()
{
    minimizeWindow(m_window);
}

void CallWindowSession::toggleMaximize()
{
    toggleWindowMaximized(m_window);
}

void CallWindowSession::startMove()
{
    startWindowMove(m_window);
}

void CallWindowSession::requestClose()
{
    onWindowClose();
}

bool CallWindowSession::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_window && event->type() == QEvent::Close) {
        // Ignoring the event refuses the close, and returning true keeps it from the window's own
        // handling. The window then stays until the close guard's action takes effect.
        event->ignore();
        onWindowClose();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

const Provider<CallWindowSession> callWindowSessionProvider{
    QStringLiteral("callWindowSessionProvider"),
    [](Ref &ref) { return std::make_shared<CallWindowSession>(*ref.container()); }, ProviderLifetime::KeepAlive};

void runCallWindowApp(ProviderContainer &container, qint64 windowId, QWindow *window)
{
    container.read(callWindowSessionProvider)->attach(windowId, window);
}

} // namespace kv
