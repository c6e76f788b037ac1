#include "features/calls/providers/call_controller.h"

#include "feature/shell_sources.h"
#include "features/calls/engine/call_engine.h"
#include "features/calls/engine/rtc_engine.h"
#include "features/calls/log/call_debug_log.h"
#include "features/calls/providers/call_providers.h"
#include "features/calls/providers/call_token.h"
#include "features/calls/sound/ringtone_service.h"
#include "models/wire_time.h"
#include "providers/current_user.h"
#include "services/push/push_service.h"
#include "supabase/supabase_client.h"
#include "utils/log.h"

#include <QJsonArray>

namespace kv {

namespace {

constexpr qint64 kConnectTimeoutMs = 20000;

supabase::SupabaseClient *client()
{
    return supabase::supabaseClient();
}

QString nowText()
{
    return wireTimeText(clock().now());
}

// Column values built outside the coroutines (GCC keeps initializer lists badly across a suspension).
QJsonObject statusValue(const QString &status)
{
    QJsonObject o;
    o.insert(QStringLiteral("status"), status);
    return o;
}

QJsonObject statusAt(const QString &status, const QString &timeColumn)
{
    QJsonObject o = statusValue(status);
    o.insert(timeColumn, nowText());
    return o;
}

QCoro::Task<Result<supabase::PostgrestResponse>> updateOwnRow(QString callId, QString userId, QJsonObject values)
{
    supabase::SupabaseClient *c = client();
    if (!c)
        co_return Error::network(QStringLiteral("chưa kết nối máy chủ"));
    co_return co_await c->from(QStringLiteral("call_participants"))
        .update(values)
        .eq(QStringLiteral("call_id"), callId)
        .eq(QStringLiteral("user_id"), userId)
        .execute();
}

} // namespace

CallController::CallController(Ref ref, QObject *parent) : QObject(parent), m_ref(std::move(ref)) {}

CallController::~CallController()
{
    cancelConnectTimeout();
}

bool CallController::isAcceptingCall(const QString &callId) const
{
    return m_acceptingId && *m_acceptingId == callId;
}

void CallController::setState(std::optional<CallState> state)
{
    if (m_state == state)
        return;
    m_state = std::move(state);
    Q_EMIT stateChanged();
}

QString CallController::currentUserId()
{
    const std::shared_ptr<QString> id = m_ref.read(currentUserIdProvider);
    return id ? *id : QString();
}

bool CallController::isDirectChat(const QString &groupId)
{
    const auto &lookup = shellSources().groupType;
    if (!lookup)
        return false;
    const std::optional<QString> type = lookup(m_ref, groupId);
    return type && *type == QLatin1String("dm");
}

// ---- accept

QCoro::Task<bool> CallController::accept(Call call)
{
    if (m_state && m_state->call.id() == call.id())
        co_return true;
    if (m_acceptingId)
        co_return *m_acceptingId == call.id();
    if (m_state)
        co_return false; // a second call cannot be accepted during a call
    if (!rtcEngineAvailable()) {
        // Nothing here can carry sound or picture: the call is left ringing for the others.
        logLine(u"", QStringLiteral("accept bỏ qua: máy này không có bộ xử lý cuộc gọi"));
        co_return false;
    }
    m_acceptingId = call.id();
    QPointer<CallController> self(this);
    const bool ok = co_await acceptImpl(std::move(call));
    if (self)
        self->m_acceptingId.reset();
    co_return ok;
}

QCoro::Task<bool> CallController::acceptImpl(Call call)
{
    QPointer<CallController> self(this);
    const QString me = currentUserId();
    if (me.isEmpty())
        co_return false;
    CallPermissions::ensurePermissions(call.isVideo());

    const std::optional<Call> fetched = co_await fetchCallById(call.id());
    if (!self)
        co_return false;
    if (!fetched || fetched->isOver())
        co_return false;
    const QString callId = fetched->id();
    AcceptWrites writes;
    writes.callId = callId;
    writes.userId = me;
    writes.oneToOne = isDirectChat(fetched->groupId());
    m_currentCallId = callId;

    // The own row as it stands (another device of this account may have answered already), so that a
    // failed accept can put it back.
    if (supabase::SupabaseClient *c = client()) {
        const auto before = co_await c->from(QStringLiteral("call_participants"))
                                .select(QStringLiteral("status,joined_at"))
                                .eq(QStringLiteral("call_id"), callId)
                                .eq(QStringLiteral("user_id"), me)
                                .maybeSingle()
                                .execute();
        if (!self)
            co_return false;
        if (before.ok())
            writes.ownRowBefore = before.value().data.toObject();
    }

    const QJsonObject joinedValues = statusAt(QStringLiteral("joined"), QStringLiteral("joined_at"));
    const auto joined = co_await updateOwnRow(callId, me, joinedValues);
    if (!self)
        co_return false;
    if (!joined.ok())
        co_return co_await abandonAccept(writes, joined.error().toString());
    writes.joinedAt = joinedValues.value(QLatin1String("joined_at")).toString();

    if (fetched->status() == QLatin1String("ringing")) {
        supabase::SupabaseClient *c = client();
        if (!c)
            co_return co_await abandonAccept(writes, QStringLiteral("chưa kết nối máy chủ"));
        const auto activated = co_await c->from(QStringLiteral("calls"))
                                   .update(statusValue(QStringLiteral("active")))
                                   .eq(QStringLiteral("id"), callId)
                                   .eq(QStringLiteral("status"), QStringLiteral("ringing"))
                                   .select()
                                   .execute();
        if (!self)
            co_return false;
        if (!activated.ok())
            co_return co_await abandonAccept(writes, activated.error().toString());
        if (activated.value().data.toArray().isEmpty()) // someone else ended or answered it in between
            co_return co_await abandonAccept(writes, std::nullopt);
        writes.madeActive = true;
    }

    if (auto ended = m_ref.read(callEndedStateProvider))
        ended->setState(std::nullopt);
    setState(CallState::accepted(*fetched));
    if (auto minimized = m_ref.read(callMinimizedProvider))
        minimized->expand();

    const Result<CallToken> token = co_await fetchCallToken(fetched->channelName());
    if (!self)
        co_return false;
    if (!token.ok())
        co_return co_await abandonAccept(writes, token.error().toString());
    if (m_state) {
        CallState::Patch withToken;
        withToken.myUid = token.value().uid;
        withToken.agoraToken = token.value().token;
        setState(m_state->copyWith(withToken));
    }

    subscribeRealtime(callId);

    const std::optional<Call> again = co_await fetchCallById(callId);
    if (!self)
        co_return false;
    if (again && again->isOver())
        co_return co_await abandonAccept(writes, std::nullopt);

    armConnectTimeout();
    JoinedCallMark::set(callId);
    if (auto incoming = m_ref.read(incomingCallProvider))
        incoming->clear(callId);
    co_return true;
}

QCoro::Task<bool> CallController::abandonAccept(AcceptWrites writes, std::optional<QString> error)
{
    if (error)
        logLine(u"", QStringLiteral("accept lỗi: ") + *error);
    teardown();
    setState(std::nullopt);
    if (auto incoming = m_ref.read(incomingCallProvider))
        incoming->clear(writes.callId);
    if (!writes.joinedAt.isEmpty())
        co_await undoAccept(std::move(writes));
    co_return false;
}

QCoro::Task<> CallController::undoAccept(AcceptWrites writes)
{
    supabase::SupabaseClient *c = client();
    if (!c)
        co_return;
    // Back to the row as it was; an answer written since by another device (a newer joined_at) stays.
    const QJsonValue statusBefore = writes.ownRowBefore.value(QLatin1String("status"));
    QJsonObject restore;
    restore.insert(QStringLiteral("status"), statusBefore.isString() ? statusBefore : QJsonValue(QStringLiteral("left")));
    if (statusBefore.isString())
        restore.insert(QStringLiteral("joined_at"), writes.ownRowBefore.value(QLatin1String("joined_at")));
    const auto restored = co_await c->from(QStringLiteral("call_participants"))
                              .update(restore)
                              .eq(QStringLiteral("call_id"), writes.callId)
                              .eq(QStringLiteral("user_id"), writes.userId)
                              .eq(QStringLiteral("status"), QStringLiteral("joined"))
                              .eq(QStringLiteral("joined_at"), writes.joinedAt)
                              .execute();
    if (!restored.ok())
        logLine(u"", QStringLiteral("accept: không trả lại được trạng thái người tham gia: ") + restored.error().toString());
    // Only a one-to-one call that this client made active is ended again: a call someone else answered
    // goes on.
    if (!writes.oneToOne || !writes.madeActive)
        co_return;
    co_await c->from(QStringLiteral("calls"))
        .update(statusAt(QStringLiteral("ended"), QStringLiteral("ended_at")))
        .eq(QStringLiteral("id"), writes.callId)
        .eq(QStringLiteral("status"), QStringLiteral("active"))
        .execute();
}

// ---- decline and hang-up

QCoro::Task<> CallController::decline(Call call)
{
    QPointer<CallController> self(this);
    const QString me = currentUserId();
    if (me.isEmpty())
        co_return;
    callLog(QStringLiteral("[CALL] decline() gọi id=") + call.id());
    supabase::SupabaseClient *c = client();
    if (!c) {
        logLine(u"", QStringLiteral("decline lỗi: chưa kết nối máy chủ"));
        co_return;
    }
    const auto own = co_await c->from(QStringLiteral("call_participants"))
                         .select(QStringLiteral("status"))
                         .eq(QStringLiteral("call_id"), call.id())
                         .eq(QStringLiteral("user_id"), me)
                         .maybeSingle()
                         .execute();
    if (!self)
        co_return;
    if (!own.ok()) {
        logLine(u"", QStringLiteral("decline lỗi: ") + own.error().toString());
        co_return;
    }
    if (own.value().data.toObject().value(QLatin1String("status")).toString() == QLatin1String("joined")) {
        callLog(QStringLiteral("[CALL] decline() BỎ QUA id=") + call.id()
                + QStringLiteral(" — tài khoản này đã nghe máy ở thiết bị khác, chỉ tắt chuông tại máy này"));
        CallKitService::endIncoming();
        if (auto incoming = m_ref.read(incomingCallProvider))
            incoming->clear(call.id());
        co_return;
    }
    const auto declined = co_await updateOwnRow(call.id(), me, statusValue(QStringLiteral("declined")));
    if (!self)
        co_return;
    if (!declined.ok()) {
        logLine(u"", QStringLiteral("decline lỗi: ") + declined.error().toString());
        co_return;
    }
    if (!isDirectChat(call.groupId()))
        co_return;
    const auto row = co_await c->from(QStringLiteral("calls"))
                         .update(statusAt(QStringLiteral("declined"), QStringLiteral("ended_at")))
                         .eq(QStringLiteral("id"), call.id())
                         .execute();
    if (!row.ok())
        logLine(u"", QStringLiteral("decline lỗi: ") + row.error().toString());
}

QCoro::Task<> CallController::hangUp()
{
    callLog(QStringLiteral("[CALL] hangUp() gọi"));
    if (m_hangingUp)
        co_return;
    m_hangingUp = true;
    m_selfHangUp = true;
    QPointer<CallController> self(this);
    const QString me = currentUserId();
    if (!m_state || me.isEmpty()) {
        teardown();
        setState(std::nullopt);
        co_return;
    }
    const Call call = m_state->call;
    const auto left = co_await updateOwnRow(call.id(), me, statusValue(QStringLiteral("left")));
    if (!self)
        co_return;
    if (!left.ok()) {
        logLine(u"", QStringLiteral("hangUp lỗi: ") + left.error().toString());
    } else {
        const bool othersTalking = !isDirectChat(call.groupId()) && m_state && !m_state->remoteUids.isEmpty();
        const Call seen = m_state ? m_state->call : call;
        // Who else talks is known only from the engine: a client that never joined the media channel
        // knows nothing of the others and leaves the call to them.
        if (!m_mediaJoined)
            callLog(QStringLiteral("[CALL] hangUp: chưa vào kênh media → chỉ rời cuộc gọi, không kết thúc cho người khác"));
        else if (!othersTalking && !seen.isOver()) {
            supabase::SupabaseClient *c = client();
            const auto ended = c ? co_await c->from(QStringLiteral("calls"))
                                       .update(statusAt(QStringLiteral("ended"), QStringLiteral("ended_at")))
                                       .eq(QStringLiteral("id"), call.id())
                                       .execute()
                                 : Result<supabase::PostgrestResponse>(Error::network(QStringLiteral("chưa kết nối máy chủ")));
            if (!self)
                co_return;
            if (!ended.ok())
                logLine(u"", QStringLiteral("hangUp lỗi: ") + ended.error().toString());
        }
    }
    teardown();
    setState(std::nullopt);
}

// ---- ending and teardown

void CallController::endCall(bool networkLost, bool writeDb)
{
    callLog(QStringLiteral("[CALL] _endCall networkLost=%1 writeDb=%2 hadRemote=%3")
                .arg(networkLost ? u"true" : u"false", writeDb ? u"true" : u"false", m_hadRemote ? u"true" : u"false"));
    if (m_ending)
        return;
    m_ending = true;
    if (m_state) {
        const Call call = m_state->call;
        if (currentUserId() != call.callerId()) {
            if (auto ended = m_ref.read(callEndedStateProvider))
                ended->setState(CallEndedState{networkLost, call.groupId()});
        }
        if (writeDb && !call.isOver()) {
            if (supabase::SupabaseClient *c = client()) {
                [](supabase::PostgrestQuery q) -> QCoro::Task<> { co_await q.execute(); }(
                    c->from(QStringLiteral("calls"))
                        .update(statusAt(QStringLiteral("ended"), QStringLiteral("ended_at")))
                        .eq(QStringLiteral("id"), call.id())
                        .eq(QStringLiteral("status"), QStringLiteral("active")));
            }
        }
    }
    teardown();
    setState(std::nullopt);
}

void CallController::teardown()
{
    cancelConnectTimeout();
    m_hadRemote = false;
    m_mediaJoined = false;
    m_selfHangUp = false;
    m_ending = false;
    m_hangingUp = false;
    m_cameraBeforeShare = false;
    const std::optional<QString> callId = std::exchange(m_currentCallId, std::nullopt);
    JoinedCallMark::clear();
    if (callId)
        CallKitService::endIncoming();
    RingtoneService::instance().stop();
    if (supabase::RealtimeChannel *ch = std::exchange(m_channel, nullptr)) {
        if (supabase::SupabaseClient *c = client())
            c->removeChannel(ch);
    }
}

void CallController::dispose()
{
    teardown();
}

// ---- connect time-out

void CallController::armConnectTimeout()
{
    cancelConnectTimeout();
    QPointer<CallController> self(this);
    m_connectTimer = clock().schedule(kConnectTimeoutMs, [self] {
        if (!self)
            return;
        self->m_connectTimer.reset();
        if (!self->m_state || self->m_hadRemote)
            return;
        callLog(QStringLiteral("[CALL] connectTimeout (20s) → chưa ai vào kênh, tự cúp"));
        // The user did not end this call: say why it closes (a join that never happened reads as a lost
        // connection).
        const Call call = self->m_state->call;
        if (!self->m_mediaJoined && self->currentUserId() != call.callerId()) {
            if (auto ended = self->m_ref.read(callEndedStateProvider))
                ended->setState(CallEndedState{true, call.groupId()});
        }
        self->hangUp();
    });
}

void CallController::cancelConnectTimeout()
{
    if (m_connectTimer)
        clock().cancel(*std::exchange(m_connectTimer, std::nullopt));
}

} // namespace kv
