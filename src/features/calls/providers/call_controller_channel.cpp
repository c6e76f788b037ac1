// The call controller's realtime channel, the media events of the call window, screen sharing and the
// controls.
#include "features/calls/engine/call_engine.h"
#include "features/calls/log/call_debug_log.h"
#include "features/calls/providers/call_controller.h"
#include "features/calls/providers/call_token.h"
#include "features/calls/sound/ringtone_service.h"
#include "models/wire_time.h"
#include "supabase/supabase_client.h"
#include "utils/log.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <algorithm>

namespace kv {

namespace {

QString flagText(bool b)
{
    return b ? QStringLiteral("true") : QStringLiteral("false");
}

QString timeText(const std::optional<QDateTime> &t)
{
    return t ? t->toString(Qt::ISODateWithMs) : QStringLiteral("null");
}

QString jsonText(const QJsonObject &o)
{
    return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
}

// Whether a media uid belongs to the call: someone in its media channel, or a participant the backend gave
// that uid with their media token. Anyone who knows the call's id can send on its realtime channel.
bool isCallUid(const CallState &state, qint64 uid)
{
    // The participant match lets an announcement count even when it arrives before
    // onDesktopUserJoined has put the uid into remoteUids; the list match covers someone whose
    // participant row has not been loaded yet.
    return state.remoteUids.contains(uid)
           || std::any_of(state.participants.cbegin(), state.participants.cend(),
                          [uid](const CallParticipant &p) { return p.agoraUid() == uid; });
}

} // namespace

// Opens the channel of one call. The handlers are attached before subscribe(), so that nothing the
// joined channel delivers finds its handler missing. The callbacks hold the controller through a
// QPointer, because they may run after it is gone.
void CallController::subscribeRealtime(const QString &callId)
{
    supabase::SupabaseClient *c = supabase::supabaseClient();
    if (!c)
        return;
    QPointer<CallController> self(this);
    supabase::RealtimeChannel *ch = c->channel(QStringLiteral("call-") + callId);
    m_channel = ch;
    ch->onPostgresChanges({QStringLiteral("UPDATE"), QStringLiteral("public"), QStringLiteral("calls"),
                           QStringLiteral("id=eq.") + callId},
                          [self](const supabase::PostgresChangePayload &p) {
                              if (self)
                                  self->onCallUpdate(p.newRecord);
                          });
    ch->onPostgresChanges({QStringLiteral("*"), QStringLiteral("public"), QStringLiteral("call_participants"),
                           QStringLiteral("call_id=eq.") + callId},
                          [self, callId](const supabase::PostgresChangePayload &) {
                              if (self)
                                  self->refreshParticipants(callId);
                          });
    ch->onBroadcast(QStringLiteral("screen"), [self](const QJsonObject &message) {
        if (self)
            self->onScreenBroadcast(message);
    });
    ch->onBroadcast(QStringLiteral("screen_sync_request"), [self](const QJsonObject &) {
        if (self && self->m_state && self->m_state->screenSharing)
            self->broadcastScreen(true);
    });
    QPointer<supabase::RealtimeChannel> guarded(ch);
    // Broadcasts sent earlier are not replayed to a client that joins later, so once subscribed it
    // asks the others to announce a running share again.
    ch->subscribe([guarded](supabase::ChannelStatus status, const QString &) {
        if (status != supabase::ChannelStatus::Subscribed || !guarded)
            return;
        // The pointer travels as a parameter and not as a capture: parameters are copied into the
        // coroutine frame, while captures live in the lambda object, which is destroyed at the end
        // of this statement, possibly before the send has finished.
        [](QPointer<supabase::RealtimeChannel> channel) -> QCoro::Task<> {
            if (channel)
                co_await channel->sendBroadcast(QStringLiteral("screen_sync_request"), QJsonObject{});
        }(guarded);
    });
    // The change feed reports only what happens from now on, so the rows that already exist are
    // read once here.
    refreshParticipants(callId);
}

void CallController::onCallUpdate(const QJsonObject &row)
{
    const Result<Call> parsed = Call::fromJson(row);
    if (!parsed.ok() || !m_state)
        return;
    const Call &call = parsed.value();
    if (call.startedAt() != m_state->call.startedAt())
        callLog(QStringLiteral("[TIMER] _onCallUpdate startedAt đổi: ") + timeText(m_state->call.startedAt())
                + QStringLiteral(" -> ") + timeText(call.startedAt()));
    if (call.isOver()) {
        callLog(QStringLiteral("[CALL] DB báo kết thúc: status=") + call.status() + QStringLiteral(" selfHangUp=")
                + flagText(m_selfHangUp));
        // When this side hung up, the resources are released and the state is emptied directly,
        // without endCall(). Otherwise the end came from elsewhere: endCall(false) means no lost
        // connection, and writeDb stays false because the row already says that the call is over.
        if (m_selfHangUp) {
            teardown();
            setState(std::nullopt);
        } else {
            endCall(false);
        }
        return;
    }
    setState(m_state->copyWith({.call = call}));
}

// Reads the participant rows and replaces the list in the state. The id is taken by value, because
// a reference could dangle once the coroutine is suspended at its co_await.
QCoro::Task<> CallController::refreshParticipants(QString callId)
{
    QPointer<CallController> self(this);
    supabase::SupabaseClient *c = supabase::supabaseClient();
    if (!c)
        co_return;
    const auto rows = co_await c->from(QStringLiteral("call_participants")).select().eq(QStringLiteral("call_id"), callId).execute();
    // During the read the controller may have been destroyed, or the call may have ended or given
    // way to another; the id check keeps the participants of call A out of the state of call B.
    // self is tested first, since m_state must not be touched once the controller is gone. A
    // failed read keeps the old list.
    if (!self || !rows.ok() || !m_state || m_state->call.id() != callId)
        co_return;
    QList<CallParticipant> list;
    for (const QJsonValue &v : rows.value().data.toArray()) {
        const Result<CallParticipant> p = CallParticipant::fromJson(v.toObject());
        if (p.ok())
            list << p.value();
    }
    CallState::Patch patch;
    patch.participants = list;
    setState(m_state->copyWith(patch));
}

// ---- media events

void CallController::onDesktopMediaJoined()
{
    callLog(QStringLiteral("[CALL] onDesktopMediaJoined"));
    if (m_state)
        m_mediaJoined = true;
}

void CallController::onDesktopUserJoined(qint64 uid)
{
    callLog(QStringLiteral("[CALL] onDesktopUserJoined ") + QString::number(uid));
    if (!m_state)
        return;
    // These three steps precede the duplicate check and so run on every report during a call:
    // somebody has been reached, so the connect time-out and the ringing must end even if the uid
    // is already listed. m_hadRemote is what lets onDesktopUserOffline end the call later.
    m_hadRemote = true;
    cancelConnectTimeout();
    RingtoneService::instance().stop();
    if (m_state->remoteUids.contains(uid))
        return;
    const std::optional<QDateTime> oldStart = m_state->call.startedAt();
    // A start time already known is kept, so a third person joining does not restart the duration.
    const QDateTime start = oldStart.value_or(clock().now().toLocalTime());
    QList<qint64> remotes = m_state->remoteUids;
    remotes << uid;
    CallState::Patch patch{.remoteUids = remotes, .phase = QStringLiteral("active")};
    if (!oldStart)
        patch.call = m_state->call.copyWith(std::nullopt, std::optional<QDateTime>(start));
    setState(m_state->copyWith(patch));
    callLog(QStringLiteral("[TIMER] _onUserJoined myUid=%1 call.startedAt(cũ)=%2 startedAt(dùng)=%3 sẽ ghi DB=%4")
                .arg(QString::number(m_state->myUid), timeText(oldStart), timeText(start), flagText(!oldStart)));
    if (!oldStart) {
        if (supabase::SupabaseClient *c = supabase::supabaseClient()) {
            // The filter on a null started_at lets only the first write take effect. If both sides
            // see each other join and one writes 10:00:00 and the other 10:00:01 a moment later,
            // the second update matches no row and 10:00:00 stays. Nothing here waits for the
            // result; a failure is only logged.
            [](supabase::PostgrestQuery q) -> QCoro::Task<> {
                const auto r = co_await q.execute();
                if (!r.ok())
                    logLine(u"", QStringLiteral("_persistStartedAt lỗi: ") + r.error().toString());
            }(c->from(QStringLiteral("calls"))
                  .update(QJsonObject{{QStringLiteral("started_at"), wireTimeText(start)}})
                  .eq(QStringLiteral("id"), m_state->call.id())
                  .is(QStringLiteral("started_at"), supabase::IsValue::Null));
        }
    }
    if (m_state && m_state->screenSharing)
        broadcastScreen(true);
}

void CallController::onDesktopUserOffline(qint64 uid, bool left)
{
    callLog(QStringLiteral("[CALL] onDesktopUserOffline ") + QString::number(uid) + QStringLiteral(" left=") + flagText(left));
    if (!m_state)
        return;
    QList<qint64> remotes = m_state->remoteUids;
    remotes.removeAll(uid);
    UidSet video = m_state->remoteVideoOn;
    video.erase(uid);
    UidSet sharing = m_state->remoteScreenSharingUids;
    sharing.erase(uid);
    setState(m_state->copyWith({.remoteUids = remotes, .remoteVideoOn = video, .remoteScreenSharingUids = sharing}));
    callLog(QStringLiteral("[CALL] _onUserOffline uid=%1 left=%2 hadRemote=%3 remaining=%4")
                .arg(QString::number(uid), flagText(left), flagText(m_hadRemote), QString::number(remotes.size())));
    // With remotes 7 and 9, the departure of 7 leaves one and the call goes on; when 9 follows,
    // none is left and the call ends with writeDb set. The first argument is networkLost, the
    // opposite of left: true when the last one dropped out without leaving. Without m_hadRemote,
    // an offline report before anyone joined would end a call that is still connecting.
    if (m_hadRemote && remotes.isEmpty())
        endCall(!left, true);
}

void CallController::onDesktopConnectionFailed()
{
    callLog(QStringLiteral("[CALL] onDesktopConnectionFailed → kết thúc cuộc gọi"));
    endCall(true, true);
}

void CallController::onDesktopCameraUnavailable()
{
    // Only a camera marked as on is switched back. With the flag false again, the next
    // toggleCamera() asks for the permission and tries anew instead of turning off.
    if (!m_state || !m_state->cameraOn)
        return;
    callLog(QStringLiteral("[CALL] onDesktopCameraUnavailable → tắt lại cờ cameraOn"));
    setState(m_state->copyWith({.cameraOn = false}));
}

void CallController::onUserVideoMuted(qint64 uid, bool muted)
{
    callLog(QStringLiteral("[TIMER] _onUserVideoMuted uid=%1 muted=%2 remoteVideoOn(cũ)=%3")
                .arg(QString::number(uid), flagText(muted),
                     m_state ? uidSetText(m_state->remoteVideoOn) : QStringLiteral("null")));
    if (!m_state)
        return;
    UidSet video = m_state->remoteVideoOn;
    if (muted)
        video.erase(uid);
    else
        video.insert(uid);
    callLog(QStringLiteral("[TIMER] remoteVideoOn -> ") + uidSetText(video));
    setState(m_state->copyWith({.remoteVideoOn = video}));
}

void CallController::onSpeakingChanged(bool local, const UidSet &remotes)
{
    if (m_state)
        setState(m_state->copyWith({.localSpeaking = local, .remoteSpeakingUids = remotes}));
}

QCoro::Task<> CallController::onDesktopTokenExpire()
{
    if (!m_state)
        co_return;
    QPointer<CallController> self(this);
    const Result<CallToken> token = co_await fetchCallToken(m_state->call.channelName());
    if (!self)
        co_return;
    if (!token.ok()) {
        logLine(u"", QStringLiteral("onDesktopTokenExpire lỗi: ") + token.error().toString());
        co_return;
    }
    if (m_state) {
        CallState::Patch patch;
        patch.agoraToken = token.value().token;
        setState(m_state->copyWith(patch));
    }
}

// ---- screen sharing

void CallController::startDesktopScreenShare(bool isWindow, qint64 sourceId)
{
    if (!m_state)
        return;
    // Sharing switches the camera off, so its setting is kept for stopDesktopScreenShare().
    // toggleCamera() does nothing while sharing, hence no choice made there gets lost in between.
    m_cameraBeforeShare = m_state->cameraOn;
    setState(m_state->copyWith(
        {.cameraOn = false, .screenSharing = true, .screenSourceId = sourceId, .screenSourceIsWindow = isWindow}));
    broadcastScreen(true);
}

void CallController::stopDesktopScreenShare()
{
    if (!m_state)
        return;
    setState(m_state->copyWith({.cameraOn = m_cameraBeforeShare, .screenSharing = false, .screenSourceId = -1}));
    broadcastScreen(false);
}

void CallController::broadcastScreen(bool on)
{
    callLog(QStringLiteral("[SCREEN] _broadcastScreen(on=%1) myUid=%2 rt=%3")
                .arg(flagText(on), m_state ? QString::number(m_state->myUid) : QStringLiteral("null"),
                     flagText(m_channel != nullptr)));
    if (!m_state || !m_channel)
        return;
    // The uid and the channel are handed to the coroutine by value: it can outlive this call and
    // the state, and the channel may be gone by the time it runs on.
    const qint64 uid = m_state->myUid;
    QPointer<supabase::RealtimeChannel> channel(m_channel);
    [](QPointer<supabase::RealtimeChannel> ch, qint64 uid, bool on) -> QCoro::Task<> {
        if (!ch)
            co_return;
        QJsonObject payload;
        payload.insert(QStringLiteral("uid"), uid);
        payload.insert(QStringLiteral("on"), on);
        const Result<void> sent = co_await ch->sendBroadcast(QStringLiteral("screen"), payload);
        if (sent.ok())
            callLog(QStringLiteral("[SCREEN] đã gửi broadcast uid=%1 on=%2").arg(QString::number(uid), flagText(on)));
        else
            callLog(QStringLiteral("[SCREEN] broadcast screen lỗi: ") + sent.error().toString());
    }(channel, uid, on);
}

void CallController::onScreenBroadcast(const QJsonObject &message)
{
    callLog(QStringLiteral("[SCREEN] _onScreenBroadcast raw=") + escapeLogText(jsonText(message)));
    if (!m_state)
        return;
    const QJsonValue inner = message.value(QLatin1String("payload"));
    // Both shapes are accepted: {"payload":{"uid":5,"on":true}} and the bare {"uid":5,"on":true}
    // lead to the same body.
    const QJsonObject body = inner.isObject() ? inner.toObject() : message;
    const QJsonValue uid = body.value(QLatin1String("uid"));
    const QJsonValue on = body.value(QLatin1String("on"));
    if (!uid.isDouble() || !on.isBool()) {
        callLog(QStringLiteral("[SCREEN] _onScreenBroadcast KHÔNG parse được uid/on: ") + escapeLogText(jsonText(body)));
        return;
    }
    const qint64 from = qint64(uid.toDouble());
    if (!isCallUid(*m_state, from)) {
        callLog(QStringLiteral("[SCREEN] _onScreenBroadcast bỏ qua uid không thuộc cuộc gọi: ") + QString::number(from));
        return;
    }
    UidSet sharing = m_state->remoteScreenSharingUids;
    if (on.toBool())
        sharing.insert(from);
    else
        sharing.erase(from);
    callLog(QStringLiteral("[SCREEN] remoteScreenSharingUids -> ") + uidSetText(sharing));
    setState(m_state->copyWith({.remoteScreenSharingUids = sharing}));
}

// ---- controls

void CallController::toggleMic()
{
    if (m_state)
        setState(m_state->copyWith({.micMuted = !m_state->micMuted}));
}

void CallController::toggleSpeaker()
{
    if (m_state)
        setState(m_state->copyWith({.speakerOn = !m_state->speakerOn}));
}

void CallController::toggleCamera()
{
    if (!m_state || m_state->screenSharing)
        return;
    // Only switching on needs the permission; the flag still has its old value here, so false
    // means the camera is about to go on.
    if (!m_state->cameraOn)
        CallPermissions::ensureCameraPermission();
    setState(m_state->copyWith({.cameraOn = !m_state->cameraOn}));
}

} // namespace kv
