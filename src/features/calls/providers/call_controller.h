#pragma once

#include "features/calls/models/call_state.h"
#include "state/provider.h"
#include "utils/clock.h"

#include <QJsonObject>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QVariantMap>

#include <QCoro/QCoroTask>

#include <optional>

namespace kv {

namespace supabase {
class RealtimeChannel;
}

// The one owner of the call in progress in the main window (activeCallProvider): answers, declines and
// hangs up, takes the media token, follows the call's rows and screen-share announcements on the channel
// "call-<id>", ends the call on a connect time-out, a lost connection or the other side's hang-up, and
// releases everything afterwards. It holds no media engine: the call window runs it and reports its
// events through the onDesktop… operations; the controls change only the state.
class CallController : public QObject
{
    Q_OBJECT
public:
    explicit CallController(Ref ref, QObject *parent = nullptr);
    ~CallController() override;

    const std::optional<CallState> &state() const { return m_state; }

    // True when this window is now in that call.
    QCoro::Task<bool> accept(Call call);
    // True while an accept of exactly this call runs.
    bool isAcceptingCall(const QString &callId) const;
    QCoro::Task<> decline(Call call);
    QCoro::Task<> hangUp();
    // True once the call window's engine reported its join of the current call's media channel.
    bool mediaJoined() const { return m_mediaJoined; }

    void toggleMic();
    void toggleCamera();
    void toggleSpeaker();
    void switchCamera() {}
    void setAudioOutput(const QString &deviceId) { Q_UNUSED(deviceId); }
    QPair<std::optional<QString>, QList<QVariantMap>> audioOutputs() const { return {}; }
    bool toggleScreenShare() { return true; }

    // Media events of the call window.
    void startDesktopScreenShare(bool isWindow, qint64 sourceId);
    void stopDesktopScreenShare();
    void onDesktopMediaJoined();
    void onDesktopUserJoined(qint64 uid);
    void onDesktopUserOffline(qint64 uid, bool left);
    void onUserVideoMuted(qint64 uid, bool muted);
    void onSpeakingChanged(bool local, const UidSet &remotes);
    void onDesktopConnectionFailed();
    void onDesktopCameraUnavailable();
    QCoro::Task<> onDesktopTokenExpire();

    // A screen-share announcement as the channel delivers it (tests call it directly).
    void onScreenBroadcast(const QJsonObject &message);
    // The call's channel, or none.
    supabase::RealtimeChannel *channel() const { return m_channel; }

    // Tests stand in for a call in progress.
    void setStateForTesting(std::optional<CallState> state) { setState(std::move(state)); }

    // The provider goes: every resource of a call is released.
    void dispose();

Q_SIGNALS:
    void stateChanged();

private:
    QCoro::Task<bool> acceptImpl(Call call);
    // What an accept wrote, so that a failed accept takes back exactly that and nothing another device or
    // user wrote meanwhile.
    struct AcceptWrites
    {
        QString callId;
        QString userId;
        bool oneToOne = false;
        QJsonObject ownRowBefore;  // status and joined_at of the own row before the answer
        QString joinedAt;          // the joined_at this client wrote; empty: "joined" not written
        bool madeActive = false;   // this client turned the call from "ringing" to "active"
    };
    // A failed accept: the own row back to what it was, only where it still reads as this client left it;
    // a one-to-one call this client made active "ended" where it still reads "active". Best effort.
    QCoro::Task<> undoAccept(AcceptWrites writes);
    QCoro::Task<bool> abandonAccept(AcceptWrites writes, std::optional<QString> error);

    void setState(std::optional<CallState> state);
    QString currentUserId();
    bool isDirectChat(const QString &groupId);

    void subscribeRealtime(const QString &callId);
    void onCallUpdate(const QJsonObject &row);
    QCoro::Task<> refreshParticipants(QString callId);
    void armConnectTimeout();
    void cancelConnectTimeout();
    void endCall(bool networkLost, bool writeDb = false);
    void broadcastScreen(bool on);
    void teardown();

    Ref m_ref;
    std::optional<CallState> m_state;

    supabase::RealtimeChannel *m_channel = nullptr;
    std::optional<Clock::TimerId> m_connectTimer;
    bool m_hadRemote = false;
    // The call window's engine reported its join of the media channel: only then may a hang-up end the
    // call for the others.
    bool m_mediaJoined = false;
    std::optional<QString> m_currentCallId;
    bool m_selfHangUp = false;
    bool m_ending = false;
    bool m_hangingUp = false;
    std::optional<QString> m_acceptingId;
    bool m_cameraBeforeShare = false;
};

} // namespace kv
