#pragma once

#include "utils/result.h"

#include <QHash>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QObject>
#include <QPair>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace kv {

// A window of this process: its id and the argument it was created with. The main window has id 0 and
// an empty argument; a secondary window's argument is a JSON object text naming its "type".
struct WindowDefinition
{
    qint64 windowId = 0;
    QString argument;
};

// The windows of this process. Every window runs in the same process and thread, each with its own
// view engine and provider container; windows talk to each other only through window channels.
class WindowRegistry : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kMainWindowId = 0;

    static WindowRegistry &instance();

    // Records a new secondary window and announces it with windowCreated; returns its id.
    qint64 createWindow(const QJsonObject &argument);
    // Records a window whose application runs in another process (see WindowProcessHost): nothing
    // starts here, so no windowCreated.
    qint64 createExternalWindow(const QJsonObject &argument);
    // Forgets a secondary window: its channels stop answering and calls still waiting for it fail.
    void closeWindow(qint64 windowId);

    // Asks the window's application to show or hide its window (the app's window dispatch does it).
    void requestVisible(qint64 windowId, bool visible);

    std::optional<WindowDefinition> window(qint64 windowId) const;
    QList<qint64> windowIds() const;

Q_SIGNALS:
    // The entry point starts the window's application (see windowKindFor).
    void windowCreated(qint64 windowId, const QString &argument);
    void windowClosed(qint64 windowId);
    void visibilityRequested(qint64 windowId, bool visible);

private:
    friend class WindowChannel;
    friend class WindowReply;
    struct PendingCall;
    WindowRegistry();

    QHash<qint64, QString> m_windows; // secondary windows by id
    QHash<QPair<qint64, QString>, class WindowChannel *> m_channels;
    QList<std::weak_ptr<PendingCall>> m_pending;          // calls not yet answered
    QHash<quint64, std::shared_ptr<PendingCall>> m_queued; // calls not yet delivered
    quint64 m_nextCallId = 1;
    qint64 m_nextId = 1;
};

// A method call arriving on a window channel.
struct WindowCall
{
    qint64 fromWindowId = 0;
    QString method;
    QJsonValue arguments;
};

// The one answer to a window call. Copyable; the first send() or fail() counts. When the last copy
// goes without an answer, the caller gets an error.
class WindowReply
{
public:
    void send(const QJsonValue &value = {}) const;
    void fail(const QString &message) const;

private:
    friend class WindowChannel;
    explicit WindowReply(std::shared_ptr<WindowRegistry::PendingCall> call) : m_call(std::move(call)) {}
    std::shared_ptr<WindowRegistry::PendingCall> m_call;
};

using WindowMethodHandler = std::function<void(const WindowCall &call, WindowReply reply)>;

// A named channel of one window. Calls name the window they are for; the same name on that window
// receives them. Registering a channel name twice on one window hands calls to the newer channel.
class WindowChannel
{
public:
    WindowChannel(qint64 windowId, QString name);
    ~WindowChannel();
    WindowChannel(const WindowChannel &) = delete;
    WindowChannel &operator=(const WindowChannel &) = delete;

    qint64 windowId() const { return m_windowId; }
    const QString &name() const { return m_name; }
    void setMethodHandler(WindowMethodHandler handler) { m_handler = std::move(handler); }

    // Calls `method` on the channel of the same name in the target window. The call is delivered on a
    // later turn of the event loop, never inside this call. Errors: no such window, no such channel or
    // handler there, the handler's failure, no answer, or the target window closing first.
    QCoro::Task<Result<QJsonValue>> invokeMethod(qint64 targetWindowId, QString method,
                                                 QJsonValue arguments = {}) const;

private:
    static void deliver(quint64 callId, const WindowCall &incoming, const QString &channelName,
                        qint64 targetWindowId);

    qint64 m_windowId;
    QString m_name;
    WindowMethodHandler m_handler;
};

} // namespace kv
