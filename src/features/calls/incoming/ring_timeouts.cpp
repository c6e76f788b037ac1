/*
 * Keeps one timer per ringing call in m_timers, where an entry means that the timer has yet to
 * fire. When it fires, expire() leaves a call answered on this device alone; otherwise it marks
 * the user's row and passes on to withdraw(). That clears the local traces of the ringing first
 * and emits timedOut() last, so listeners find them already gone.
 */
#include "features/calls/incoming/ring_timeouts.h"

#include "features/calls/providers/call_controller.h"
#include "features/calls/providers/call_providers.h"
#include "providers/current_user.h"
#include "services/push/push_service.h"
#include "supabase/supabase_client.h"

#include <QCoro/QCoroTask>

#include <QPointer>

namespace kv {

RingTimeouts::RingTimeouts(Ref ref, QObject *parent) : QObject(parent), m_ref(std::move(ref)) {}

RingTimeouts::~RingTimeouts()
{
    for (const Clock::TimerId id : std::as_const(m_timers))
        clock().cancel(id);
}

void RingTimeouts::arm(const QString &callId)
{
    if (callId.isEmpty() || m_timers.contains(callId))
        return;
    QPointer<RingTimeouts> self(this);
    m_timers.insert(callId, clock().schedule(kRingTimeoutMs, [self, callId] {
        if (!self)
            return;
        // The entry goes before expire() runs, so the cancel() that a closing page makes in reply
        // to timedOut() finds nothing to stop.
        self->m_timers.remove(callId);
        self->expire(callId);
    }));
}

void RingTimeouts::cancel(const QString &callId)
{
    const auto it = m_timers.constFind(callId);
    if (it == m_timers.cend())
        return;
    clock().cancel(*it);
    m_timers.erase(it);
}

void RingTimeouts::expire(const QString &callId)
{
    if (const std::shared_ptr<CallController> calls = m_ref.read(activeCallProvider)) {
        // Covers both a call already joined and one whose answer is still in progress; neither the
        // row nor the ringing is touched then.
        if ((calls->state() && calls->state()->call.id() == callId) || calls->isAcceptingCall(callId))
            return; // answered on this device
    }
    const std::shared_ptr<QString> me = m_ref.read(currentUserIdProvider);
    supabase::SupabaseClient *c = supabase::supabaseClient();
    std::optional<supabase::PostgrestQuery> missed;
    if (me && !me->isEmpty() && c) {
        // Only a row that still rings: an answer or a refusal from another device stays.
        missed = c->from(QStringLiteral("call_participants"));
        missed->update(QJsonObject{{QStringLiteral("status"), QStringLiteral("missed")}})
            .eq(QStringLiteral("call_id"), callId)
            .eq(QStringLiteral("user_id"), *me)
            .eq(QStringLiteral("status"), QStringLiteral("ringing"));
    }
    // The query is built here, outside the coroutine (GCC 12 and string literals there).
    [](QPointer<RingTimeouts> self, QString callId, std::optional<supabase::PostgrestQuery> missed) -> QCoro::Task<> {
        // Without a user id or a client there is no query, and the ringing is withdrawn all the
        // same. The values are parameters, not captures, because the coroutine frame keeps its
        // parameters while the lambda object is gone after this statement.
        if (missed)
            co_await missed->execute();
        // The result of the write is not looked at. The provider may have been disposed during the
        // wait, and m_ref must not be read after that.
        if (self && self->m_ref.mounted())
            self->withdraw(callId);
    }(QPointer<RingTimeouts>(this), callId, std::move(missed));
}

void RingTimeouts::withdraw(const QString &callId)
{
    PushService::cancelCall();
    PushService::shownIncomingCallIds().remove(callId);
    CallKitService::endIncoming();
    if (const std::shared_ptr<IncomingCallController> incoming = m_ref.read(incomingCallProvider))
        incoming->clear(callId);
    Q_EMIT timedOut(callId);
}

// Watching the user id makes a change of user build a new object with an empty timer table.
const Provider<RingTimeouts> ringTimeoutsProvider{QStringLiteral("ringTimeoutsProvider"), [](Ref &ref) {
    ref.watch(currentUserIdProvider);
    return std::make_shared<RingTimeouts>(ref);
}, ProviderLifetime::KeepAlive};

} // namespace kv
