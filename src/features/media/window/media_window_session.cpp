/*
 * Holds the payload the media window shows and ties it to the window's visibility. attach()
 * connects the window and the channel, then announces "ready"; handle() turns "open" and "closed"
 * into payload changes through setPayload(), whose signal refreshes the properties. Forwarding
 * goes the other way, as a call to the main window whose answer becomes a bool.
 */
#include "features/media/window/media_window_session.h"

#include "features/media/actions/media_fetch.h"
#include "windows/frameless_window.h"

#include <QCloseEvent>
#include <QVariantMap>

namespace kv {

MediaWindowSession::~MediaWindowSession()
{
    if (m_window)
        m_window->removeEventFilter(this);
}

void MediaWindowSession::attach(qint64 windowId, QWindow *window)
{
    m_windowId = windowId;
    m_window = window;
    if (window) {
        window->installEventFilter(this);
        // Any change of window state is reported, minimizing included, so `maximized` is read
        // again even when its value is the same.
        connect(window, &QWindow::windowStateChanged, this, &MediaWindowSession::maximizedChanged);
    }
    m_channel = std::make_unique<WindowChannel>(windowId, mediaWindowChannelName());
    QPointer self(this);
    m_channel->setMethodHandler([self](const WindowCall &call, WindowReply reply) {
        if (self)
            self->handle(call, reply);
        else
            reply.send();
    });
    // Sent after the handler is set, because the main window reacts to "ready" with an "open" call
    // that needs it.
    [](WindowChannel *channel) -> QCoro::Task<> {
        (void)co_await channel->invokeMethod(WindowRegistry::kMainWindowId, QStringLiteral("ready"));
    }(m_channel.get());
}

void MediaWindowSession::handle(const WindowCall &call, WindowReply reply)
{
    if (call.method == u"open") {
        std::optional<MediaWindowPayload> payload;
        if (call.arguments.isString())
            payload = MediaWindowPayload::decode(call.arguments.toString());
        // An unreadable payload leaves the shown one and the window as they are. The failed reply
        // makes the main window's send() try again while it has attempts left.
        if (!payload) {
            reply.fail(QStringLiteral("không đọc được nội dung cửa sổ phương tiện"));
            return;
        }
        // Set before the window is shown, so it does not appear with the previous content.
        setPayload(std::move(payload));
        if (m_window) {
            m_window->show();
            m_window->raise();
            m_window->requestActivate();
        }
        reply.send();
        return;
    }
    if (call.method == u"closed") {
        setPayload(std::nullopt);
        if (m_window)
            m_window->hide();
    }
    reply.send();
}

// Changes to m_payload go through here so that the signal is not forgotten. It fires without
// comparing, so a payload delivered twice is announced twice.
void MediaWindowSession::setPayload(std::optional<MediaWindowPayload> payload)
{
    m_payload = std::move(payload);
    Q_EMIT payloadChanged();
}

QVariantList MediaWindowSession::forwardTargetList() const
{
    QVariantList out;
    if (!m_payload)
        return out;
    for (const MediaWindowForwardTarget &t : m_payload->forwardTargets) {
        // A target without an avatar gets an empty string, so the key is present in each map.
        out.append(QVariantMap{{QStringLiteral("groupId"), t.groupId},
                               {QStringLiteral("name"), t.name},
                               {QStringLiteral("avatarUrl"), t.avatarUrl.value_or(QString())}});
    }
    return out;
}

bool MediaWindowSession::maximized() const
{
    return windowMaximized(m_window);
}

void MediaWindowSession::requestClose()
{
    setPayload(std::nullopt);
    if (m_window)
        m_window->hide();
}

void MediaWindowSession::minimize()
{
    minimizeWindow(m_window);
}

void MediaWindowSession::toggleMaximize()
{
    toggleWindowMaximized(m_window);
}

void MediaWindowSession::startMove()
{
    startWindowMove(m_window);
}

bool MediaWindowSession::eventFilter(QObject *watched, QEvent *event)
{
    // Ignoring the event refuses the close, and returning true keeps it from reaching the window's
    // own handling, which would otherwise close it.
    if (watched == m_window && event->type() == QEvent::Close) {
        // The desktop's close hides the window; it lives as long as the program.
        event->ignore();
        requestClose();
        return true;
    }
    return QObject::eventFilter(watched, event);
}

// False covers a session not yet attached, a failed call and a refused insert alike; the error
// text is not passed on.
QCoro::Task<bool> MediaWindowSession::forward(MediaForwardRequest request)
{
    if (!m_channel)
        co_return false;
    const Result<QJsonValue> answer =
        co_await m_channel->invokeMethod(WindowRegistry::kMainWindowId, QStringLiteral("forward"), request.encode());
    co_return answer.ok();
}

const Provider<MediaWindowSession> mediaWindowSessionProvider{
    QStringLiteral("mediaWindowSessionProvider"), [](Ref &) { return std::make_shared<MediaWindowSession>(); },
    ProviderLifetime::KeepAlive};

// The session provider builds the object without attaching it, so this call is what connects it.
// The fetch setting comes before attach(), whose "ready" can bring the first payload.
void startMediaWindowApp(ProviderContainer &container, qint64 windowId, QWindow *window)
{
    media_fetch::allowLoopbackHttpForLocalDeployment();
    container.read(mediaWindowSessionProvider)->attach(windowId, window);
}

} // namespace kv
