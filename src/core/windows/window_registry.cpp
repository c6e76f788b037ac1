/*
 * Keeps the process's windows and channels in tables and carries method calls between them.
 * invokeMethod checks the target window, stores a pending call and posts its delivery to the event
 * loop; deliver then finds the target's channel and runs its handler with a WindowReply, whose
 * answer resumes the waiting caller. Closing a window answers the calls aimed at it with an error.
 * The tables are shared by all channels and have no lock, so everything here has to run on one
 * thread.
 */
#include "windows/window_registry.h"

#include "utils/async.h"

#include <QCoreApplication>
#include <QJsonDocument>

namespace kv {

// Ownership of this object decides when a call counts as unanswered. m_queued owns it until
// delivery and the replies own it afterwards, while m_pending holds only weak references so that
// closeWindow can find it without keeping it alive.
struct WindowRegistry::PendingCall
{
    qint64 targetWindowId = 0;
    PendingResult<Result<QJsonValue>> result;

    // Runs when the last owner lets go. The caller waits on its own copy of the result, so without
    // this a handler that drops its reply would leave it waiting forever.
    ~PendingCall()
    {
        if (!result.isSet())
            result.set(Error{Error::Kind::Other, QStringLiteral("no_reply"),
                             QStringLiteral("Cửa sổ không trả lời lời gọi"), {}, {}, 0});
    }
};

namespace {

Error windowError(const char *code, const QString &message)
{
    return Error{Error::Kind::Other, QString::fromLatin1(code), message, {}, {}, 0};
}

Error windowNotFound(qint64 id)
{
    return windowError("window_not_found", QStringLiteral("Không tìm thấy cửa sổ %1").arg(id));
}

Error noHandler(const QString &channel, const QString &method)
{
    return windowError("no_handler",
                       QStringLiteral("Kênh \"%1\" không xử lý lời gọi \"%2\"").arg(channel, method));
}

Error closedError(qint64 id)
{
    return windowError("window_closed", QStringLiteral("Cửa sổ %1 đã đóng").arg(id));
}

} // namespace

WindowRegistry::WindowRegistry() = default;

WindowRegistry &WindowRegistry::instance()
{
    static WindowRegistry registry;
    return registry;
}

qint64 WindowRegistry::createWindow(const QJsonObject &argument)
{
    // Ids start at 1, since 0 is the main window, and are not reused: after windows 1 and 2,
    // closing 1 still makes the next one 3.
    const qint64 id = m_nextId++;
    const QString text = QString::fromUtf8(QJsonDocument(argument).toJson(QJsonDocument::Compact));
    m_windows.insert(id, text);
    // Emitted after the insert, so a slot can already look the window up or call it.
    Q_EMIT windowCreated(id, text);
    return id;
}

// Uses the same counter and table as createWindow, so channel calls to the external window pass
// the check in invokeMethod.
qint64 WindowRegistry::createExternalWindow(const QJsonObject &argument)
{
    const qint64 id = m_nextId++;
    m_windows.insert(id, QString::fromUtf8(QJsonDocument(argument).toJson(QJsonDocument::Compact)));
    return id;
}

void WindowRegistry::closeWindow(qint64 windowId)
{
    // The main window is not in this table, so closing id 0, an unknown id or the same window
    // twice ends here without a signal.
    if (!m_windows.remove(windowId))
        return;
    for (auto it = m_channels.begin(); it != m_channels.end();) {
        // Only the registration goes. The channel objects belong to their creators, and their
        // destructors cope with a missing entry.
        if (it.key().first == windowId)
            it = m_channels.erase(it);
        else
            ++it;
    }
    // Calls still waiting for the closed window fail now rather than hang.
    QList<std::shared_ptr<PendingCall>> failing;
    for (auto it = m_pending.begin(); it != m_pending.end();) {
        const std::shared_ptr<PendingCall> call = it->lock();
        if (!call) {
            it = m_pending.erase(it);
            continue;
        }
        if (call->targetWindowId == windowId) {
            // Collected first and answered after the loop, because setting a result may run
            // waiting code that starts new calls and changes m_pending under the iterator.
            failing.append(call);
            it = m_pending.erase(it);
        } else {
            ++it;
        }
    }
    for (const auto &call : failing)
        call->result.set(closedError(windowId));
    Q_EMIT windowClosed(windowId);
}

void WindowRegistry::requestVisible(qint64 windowId, bool visible)
{
    if (m_windows.contains(windowId))
        Q_EMIT visibilityRequested(windowId, visible);
}

std::optional<WindowDefinition> WindowRegistry::window(qint64 windowId) const
{
    // The main window has no table entry, so it is answered by hand.
    if (windowId == kMainWindowId)
        return WindowDefinition{kMainWindowId, QString()};
    const auto it = m_windows.constFind(windowId);
    if (it == m_windows.constEnd())
        return std::nullopt;
    return WindowDefinition{windowId, *it};
}

QList<qint64> WindowRegistry::windowIds() const
{
    QList<qint64> ids{kMainWindowId};
    QList<qint64> secondary = m_windows.keys();
    // Hash keys come in no fixed order. Sorting gives 0, 1, 2 for secondary windows 2 and 1, with
    // the main window in front.
    std::sort(secondary.begin(), secondary.end());
    ids.append(secondary);
    return ids;
}

void WindowReply::send(const QJsonValue &value) const
{
    if (m_call)
        m_call->result.set(Result<QJsonValue>(value));
}

void WindowReply::fail(const QString &message) const
{
    if (m_call)
        m_call->result.set(windowError("failed", message));
}

WindowChannel::WindowChannel(qint64 windowId, QString name) : m_windowId(windowId), m_name(std::move(name))
{
    WindowRegistry::instance().m_channels.insert({m_windowId, m_name}, this);
}

WindowChannel::~WindowChannel()
{
    auto &channels = WindowRegistry::instance().m_channels;
    const auto it = channels.constFind({m_windowId, m_name});
    // A newer channel may have taken this name. Erasing without the comparison would unregister
    // that one when the older channel is destroyed.
    if (it != channels.constEnd() && *it == this)
        channels.erase(it);
}

void WindowChannel::deliver(quint64 callId, const WindowCall &incoming, const QString &channelName,
                            qint64 targetWindowId)
{
    WindowRegistry &registry = WindowRegistry::instance();
    // Taking the call out ends the registry's ownership. If the handler keeps no copy of the
    // reply, the call dies when this function returns and the caller gets no_reply.
    const std::shared_ptr<WindowRegistry::PendingCall> call = registry.m_queued.take(callId);
    if (!call)
        return;
    if (call->result.isSet())
        return; // the target window closed meanwhile
    // Looked up at delivery rather than at the call, so a channel destroyed in between is not
    // touched and one registered in between still receives it.
    const WindowChannel *target = registry.m_channels.value({targetWindowId, channelName});
    if (!target || !target->m_handler) {
        call->result.set(noHandler(channelName, incoming.method));
        return;
    }
    // A copy: the handler may replace itself or destroy its channel.
    const WindowMethodHandler handler = target->m_handler;
    const WindowReply reply(call);
    try {
        handler(incoming, reply);
    } catch (...) {
        // An exception must not escape into the event loop, so it becomes an error for the caller.
        reply.fail(QStringLiteral("Lỗi khi xử lý lời gọi"));
    }
}

QCoro::Task<Result<QJsonValue>> WindowChannel::invokeMethod(qint64 targetWindowId, QString method,
                                                            QJsonValue arguments) const
{
    WindowRegistry &registry = WindowRegistry::instance();
    if (!registry.window(targetWindowId))
        co_return windowNotFound(targetWindowId);

    auto call = std::make_shared<WindowRegistry::PendingCall>();
    call->targetWindowId = targetWindowId;
    // Answered calls are not removed when they finish; their expired entries are swept out here,
    // which keeps the list from growing.
    registry.m_pending.removeIf([](const std::weak_ptr<WindowRegistry::PendingCall> &p) { return p.expired(); });
    registry.m_pending.append(call);
    const PendingResult<Result<QJsonValue>> result = call->result;

    // Until delivery the registry holds the call; afterwards only the replies do, so the last reply
    // dropped unanswered ends it.
    const quint64 callId = registry.m_nextCallId++;
    registry.m_queued.insert(callId, call);
    // This coroutine must not own the call while it waits, or the destructor that reports a
    // missing reply could not run.
    call.reset();
    WindowCall incoming{m_windowId, method, arguments};
    const QString channelName = m_name;
    // The lambda carries copies and the id instead of this channel, so the channel may be
    // destroyed before delivery.
    QMetaObject::invokeMethod(
        &registry, [callId, incoming, channelName, targetWindowId] { deliver(callId, incoming, channelName, targetWindowId); },
        Qt::QueuedConnection);

    Result<QJsonValue> answer = co_await result.wait();
    // The caller always continues from the event loop, never inside the handler or a reply's owner.
    co_await nextEventLoopTurn();
    co_return answer;
}

} // namespace kv
