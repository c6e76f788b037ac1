#pragma once

#include "feature/shell_sources.h"
#include "features/calls/models/call.h"
#include "features/calls/models/call_state.h"
#include "features/calls/window/call_window_snapshot.h"
#include "features/calls/window/serial_queue.h"
#include "models/profile.h"
#include "state/provider.h"
#include "utils/async.h"
#include "utils/result.h"
#include "windows/window_registry.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>

namespace kv {

// The main window's side of the call window. It follows the ringing call id, the call in progress and
// the ended-call state; creates the call window (hidden) the first time there is something to show;
// sends it the snapshot and the speaking list whenever their text changes; tells it "closed" when
// nothing is left; and turns every method the window sends into an operation of the call controller.
class CallWindowBridge : public QObject
{
    Q_OBJECT
public:
    static constexpr int kStateAttempts = 25;
    static constexpr qint64 kStateRetryMs = 400;

    // The multi-window facility as the bridge uses it. Tests put a fake here.
    struct Host
    {
        std::function<QCoro::Task<Result<qint64>>()> createHidden;
        std::function<void(qint64 windowId)> show;
        std::function<void(qint64 windowId)> hide;
        // Tears a window down with its engine and provider container.
        std::function<void(qint64 windowId)> destroy;
    };

    // Where the call state comes from: the providers by default.
    struct Sources
    {
        std::function<std::optional<QString>()> ringingId;
        std::function<std::optional<CallState>()> activeCall;
        std::function<std::optional<CallEndedState>()> endedState;
        std::function<QCoro::Task<std::optional<Call>>(QString callId)> fetchCall;
        std::function<std::optional<ShellSources::GroupFace>(QString groupId)> group;
        std::function<QList<Profile>(QString groupId)> members;
        std::function<std::optional<QString>()> myAvatarUrl;
    };

    // What the window's methods do in the main window: the call controller and its neighbours by default.
    struct Actions
    {
        // "toggleMic", "toggleCamera", "toggleSpeaker", "switchCamera", "stopScreenShare", "hangUp".
        std::function<QCoro::Task<>(QString control)> control;
        std::function<void(bool isWindow, qint64 sourceId)> startScreenShare;
        std::function<QPair<std::optional<QString>, QList<QVariantMap>>()> audioOutputs;
        std::function<void(QString deviceId)> setAudioOutput;
        std::function<QCoro::Task<>(Call call)> accept;
        std::function<QCoro::Task<>(Call call)> decline;
        std::function<void(QString callId)> clearRinging;
        std::function<void()> dismissEnded;
        std::function<void()> mediaJoined;
        std::function<void(qint64 uid)> userJoined;
        std::function<void(qint64 uid, bool left)> userOffline;
        std::function<void(qint64 uid, bool muted)> videoMuted;
        std::function<void(bool local, const UidSet &remotes)> speaking;
        std::function<void()> connectionFailed;
        std::function<void()> cameraUnavailable;
        std::function<QCoro::Task<>()> tokenExpire;
        std::function<void(QString line)> appendLog;
    };

    explicit CallWindowBridge(Ref ref, Host host = defaultHost(), std::optional<Sources> sources = std::nullopt,
                              std::optional<Actions> actions = std::nullopt);
    ~CallWindowBridge() override;

    // The program's host: the call window runs in its own process (callWindowProgram()), started the
    // first time a window is needed and again after it has gone.
    static Host defaultHost();
    // Replaces what defaultHost makes (empty: back to the call window's program). Tests whose call
    // window runs the engine they installed in their own process choose inProcessHost.
    static void setDefaultHostFactory(std::function<Host()> factory);
    // The call window as a window of this process (the app's window dispatch starts it).
    static Host inProcessHost();
    // The call window in a child process running `program`.
    static Host processHost(const QString &program);

    // Installs the channel handler and follows the three sources (a first pass at once).
    void attach();
    // Removes the handler, hides the window when one is known, and forgets it.
    void dispose();

    // Asks for one synchronisation pass (coalesced).
    void sync();
    // One pass: reads the sources, sends what changed, or closes the window.
    QCoro::Task<> syncPass();
    bool running() const { return m_runner.running(); }

    QCoro::Task<std::optional<CallWindowSnapshot>> buildSnapshot(std::optional<CallState> active,
                                                                  std::optional<CallEndedState> ended,
                                                                  std::optional<QString> ringingId);

    // Answers one method of the call window: null, or a JSON text for "listAudioOutputs"; fails when
    // the operation failed.
    QCoro::Task<Result<QJsonValue>> handleAction(WindowCall call);

    const QString &lastSnapshotJson() const { return m_lastSnapshotJson; }
    const QString &lastSpeakingJson() const { return m_lastSpeakingJson; }
    const std::optional<CallWindowSnapshot> &lastSnapshot() const { return m_lastSnapshot; }
    std::optional<qint64> windowId() const { return m_window; }
    bool shown() const { return m_shown; }
    WindowChannel *channel() const { return m_channel.get(); }

private:
    QCoro::Task<> send(CallWindowSnapshot snapshot);
    QCoro::Task<Result<qint64>> ensureWindow();
    QCoro::Task<> closeWindow();
    // The window went away without being asked (its process ended): the call is treated as when the
    // window is closed, and the next need starts a new one.
    void windowLost(qint64 windowId);
    Sources providerSources();
    template<typename Notifier>
    static ProviderSubscription followNotifier(ProviderContainer &container, const Provider<Notifier> &provider,
                                               QPointer<CallWindowBridge> self,
                                               QList<std::shared_ptr<QMetaObject::Connection>> &connections);
    Actions controllerActions();

    Ref m_ref;
    Host m_host;
    Sources m_sources;
    Actions m_actions;
    std::unique_ptr<WindowChannel> m_channel;
    std::vector<ProviderSubscription> m_subscriptions;
    QList<std::shared_ptr<QMetaObject::Connection>> m_connections;
    CoalescingRunner m_runner;

    std::optional<qint64> m_window;
    std::optional<PendingResult<Result<qint64>>> m_creating;
    std::optional<CallWindowSnapshot> m_lastSnapshot;
    QString m_lastSnapshotJson;
    QString m_lastSpeakingJson = QStringLiteral("[]");
    bool m_shown = false;
    bool m_disposed = false;
    // The window was lost during a call: the end screen that follows is dismissed, not shown.
    bool m_dropEndScreen = false;
};

// Kept for the life of the main window's container; attached when built.
extern const Provider<CallWindowBridge> callWindowBridgeProvider;

// The arguments the call window is created with.
QJsonObject callWindowArguments();

// The call window's program, beside the main program.
QString callWindowProgram();

} // namespace kv
