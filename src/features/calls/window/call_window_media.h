#pragma once

#include "features/calls/engine/agora_service.h"
#include "features/calls/window/call_window_snapshot.h"
#include "features/calls/window/serial_queue.h"
#include "state/provider.h"
#include "utils/clock.h"
#include "utils/result.h"

#include <QJsonValue>
#include <QObject>
#include <QPointer>

#include <QCoro/QCoroTask>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>

namespace kv {

// What the call screens read of the media: the wrapper whose engine is live (null when none), whether
// the engine reported the join, and the remote screen shares taken up and those showing no picture.
struct CallWindowMediaState
{
    QPointer<AgoraService> engine;
    bool joined = false;
    std::set<qint64> confirmedScreenSharingUids;
    std::set<qint64> stuckScreenShareUids;
};

// The playback devices for the output picker.
struct CallAudioOutputs
{
    std::optional<QString> currentId;
    QList<QPair<QString, QString>> devices; // id, name
};

// The call window's owner of the video-call engine: applies each snapshot of the main window to the
// engine, strictly one after another (join, mute, camera, own screen share, token renewal, remote
// screen shares with their watchdogs), and reports what the engine sees back as media events.
class CallWindowMediaController : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kScreenWatchdogMs = 4000;

    // Sends one method to the main window (the window channel; tests record).
    using Messenger = std::function<QCoro::Task<Result<QJsonValue>>(QString method, QJsonValue argument)>;

    explicit CallWindowMediaController(QObject *parent = nullptr);
    ~CallWindowMediaController() override;

    void setMessenger(Messenger messenger) { m_messenger = std::move(messenger); }
    // Call-log lines of the controller and its wrappers go here instead of the file (the call window
    // relays them to the main window).
    void setLogRelay(std::function<void(const QString &)> relay) { m_logRelay = std::move(relay); }
    void writeLog(const QString &line);

    const CallWindowMediaState &state() const { return m_state; }

    // Queues one application; completes once it has been applied. Null leaves the call.
    QCoro::Task<> applySnapshot(std::optional<CallWindowSnapshot> snapshot);
    // The stuck-share banner's "Làm mới".
    QCoro::Task<> retryScreenShare(qint64 uid);
    QList<ScreenSource> listScreenSources();
    CallAudioOutputs audioOutputs();
    // The output picker's choice, applied to the engine.
    void setPlaybackDevice(const QString &deviceId);

    // The wrapper of the current join (tests).
    AgoraService *service() const { return m_service.get(); }

Q_SIGNALS:
    void stateChanged();

private:
    QCoro::Task<> applyOne(std::optional<CallWindowSnapshot> snapshot);
    QCoro::Task<> join(CallWindowSnapshot snapshot);
    QCoro::Task<> leave();
    QCoro::Task<> reconcile(CallWindowSnapshot snapshot);
    void connectEvents(AgoraService *service);
    void onConnectionState(int state, int reason);
    void onRemoteVideoDecoding(qint64 uid);
    void armScreenWatchdog(qint64 uid);
    void cancelScreenWatchdog(qint64 uid);
    void publish(CallWindowMediaState state);
    void invoke(const QString &method, const QJsonValue &argument = {});
    QCoro::Task<> invokeAndWait(QString method);

    Messenger m_messenger;
    std::function<void(const QString &)> m_logRelay;
    CallWindowMediaState m_state;
    std::unique_ptr<AgoraService> m_service;
    bool m_joining = false;
    bool m_joined = false;
    bool m_joinFailed = false;
    QString m_channel;
    QString m_token;
    qint64 m_myUid = 0;
    std::optional<bool> m_micMuted;
    std::optional<bool> m_cameraOn;
    std::optional<bool> m_screenSharing;
    qint64 m_screenSourceId = -1;
    bool m_videoEnabled = false;
    bool m_reconnecting = false;
    std::set<qint64> m_remoteScreenUids;
    std::map<qint64, std::unique_ptr<Timer>> m_screenWatchdogs;
    SerialQueue m_applyChain;
};

// The call window's media controller, kept for the life of the window's container.
extern const Provider<CallWindowMediaController> callWindowMediaProvider;

} // namespace kv
