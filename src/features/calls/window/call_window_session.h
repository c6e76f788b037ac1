#pragma once

#include "features/calls/window/call_window_snapshot.h"
#include "state/provider.h"
#include "windows/window_registry.h"

#include <QObject>
#include <QPointer>
#include <QWindow>

#include <memory>
#include <optional>
#include <set>

namespace kv {

class ProviderContainer;

// The call window's last snapshot, or none; replaced whole by the channel handler.
class CallWindowSnapshotController : public QObject
{
    Q_OBJECT
public:
    using QObject::QObject;
    const std::optional<CallWindowSnapshot> &state() const { return m_state; }
    void setState(std::optional<CallWindowSnapshot> state);

Q_SIGNALS:
    void stateChanged();

private:
    std::optional<CallWindowSnapshot> m_state;
};

// The engine uids speaking now (0 is the local user); replaced whole by the channel handler.
class CallWindowSpeakingUidsController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool speaking READ speaking NOTIFY stateChanged)
public:
    using QObject::QObject;
    const std::set<qint64> &state() const { return m_state; }
    bool speaking() const { return !m_state.empty(); }
    void setState(std::set<qint64> state);

Q_SIGNALS:
    void stateChanged();

private:
    std::set<qint64> m_state;
};

extern const Provider<CallWindowSnapshotController> callWindowSnapshotProvider;
extern const Provider<CallWindowSpeakingUidsController> callWindowSpeakingUidsProvider;
// Whether anybody speaks: the speaking set is not empty. Follows the set.
extern const Provider<bool> callWindowSpeakingProvider;

// The call window's side of the channel and its window: answers "state", "speaking" and "closed",
// turns a close request into the call action the snapshot calls for (the close guard), and offers the
// title bar's window actions. The window is never closed, only hidden.
class CallWindowSession : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool hasSnapshot READ hasSnapshot NOTIFY snapshotChanged)
    Q_PROPERTY(bool maximized READ maximized NOTIFY maximizedChanged)

public:
    static constexpr int kWidth = 510;
    static constexpr int kHeight = 720;
    static constexpr int kMinimumWidth = 450;
    static constexpr int kMinimumHeight = 630;

    explicit CallWindowSession(ProviderContainer &container, QObject *parent = nullptr);
    ~CallWindowSession() override;

    // Applies the window options, registers the handler for this window and sends "ready".
    void attach(qint64 windowId, QWindow *window);

    bool hasSnapshot() const;
    bool maximized() const;

    Q_INVOKABLE void minimize();
    Q_INVOKABLE void toggleMaximize();
    Q_INVOKABLE void startMove();
    // The title bar's close: the same as the desktop's, through the close guard.
    Q_INVOKABLE void requestClose();

    // The close guard: hide without a snapshot, else "dismissEnded", "decline" or "hangUp".
    void onWindowClose();

    // Sends a method to the main window without waiting; failures are not reported.
    void send(const QString &method, const QJsonValue &argument = {});

    qint64 windowId() const { return m_windowId; }
    WindowChannel *channel() const { return m_channel.get(); }

    // The window options in force on `window`: frameless, on top, transparent, 510 × 720 centred on the
    // screen's available area, at least 450 × 630.
    static void applyWindowOptions(QWindow *window);

Q_SIGNALS:
    void snapshotChanged();
    void maximizedChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void handle(const WindowCall &call, WindowReply reply);

    ProviderContainer &m_container;
    qint64 m_windowId = -1;
    QPointer<QWindow> m_window;
    std::unique_ptr<WindowChannel> m_channel;
};

extern const Provider<CallWindowSession> callWindowSessionProvider;

// The entry of the call window: the log relay, the session in the window's container attached to the
// loaded root window, and "ready".
void runCallWindowApp(ProviderContainer &container, qint64 windowId, QWindow *window);

} // namespace kv
