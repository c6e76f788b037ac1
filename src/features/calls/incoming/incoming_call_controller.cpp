/*
 * Takes one ringing call from start() to a request that the page leave. The call id has to be set
 * before start(), because the ring time-out, the database reads and the realtime filters take
 * m_callId as it stands when they run. start() leads to load(), which fills the fields behind the
 * properties and then opens the channel. Three members order the rest: m_container marks a started
 * page, m_acting an answer or refusal under way, and m_dismissed a page already told to close.
 * Each coroutine holds a QPointer to the controller, which may be destroyed during a co_await.
 */
#include "features/calls/incoming/incoming_call_controller.h"

#include "features/calls/engine/rtc_engine.h"
#include "features/calls/incoming/ring_timeouts.h"
#include "features/calls/providers/call_providers.h"
#include "features/calls/sound/ringtone_service.h"
#include "models/json_fields.h"
#include "providers/current_user.h"
#include "services/push/push_service.h"
#include "supabase/supabase_client.h"

namespace kv {

IncomingCallViewController::IncomingCallViewController(QObject *parent) : QObject(parent) {}

// Stops the ringtone only when start() ran, so a controller that never rang leaves the shared
// service alone. The ring time-out is not cancelled here: it belongs to the call, not to the page.
IncomingCallViewController::~IncomingCallViewController()
{
    if (m_container)
        RingtoneService::instance().stop();
    PushService::shownIncomingCallIds().remove(m_callId);
    if (m_channel) {
        if (supabase::SupabaseClient *c = supabase::supabaseClient())
            c->removeChannel(m_channel);
    }
}

void IncomingCallViewController::setCallId(const QString &id)
{
    if (m_callId == id)
        return;
    m_callId = id;
    Q_EMIT callIdChanged();
}

QString IncomingCallViewController::subtitleFor(bool video, bool directChat, const QString &groupName)
{
    QString text = video ? QStringLiteral("📹 Cuộc gọi video đến") : QStringLiteral("📞 Cuộc gọi thoại đến");
    if (!directChat)
        text += QStringLiteral(" · ") + (groupName.isEmpty() ? QStringLiteral("nhóm") : groupName);
    return text;
}

QString IncomingCallViewController::subtitle() const
{
    // Until load() has stored the call, this gives the plain voice text, since m_call is empty and
    // m_directChat starts as true.
    return subtitleFor(m_call && m_call->isVideo(), m_directChat, m_groupName);
}

QString IncomingCallViewController::currentUserId() const
{
    // Empty before start() and when no user id is known; the participant handler in openChannel()
    // then matches no row.
    if (!m_container)
        return {};
    const std::shared_ptr<QString> id = m_container->read(currentUserIdProvider);
    return id ? *id : QString();
}

void IncomingCallViewController::start(ProviderContainer *container)
{
    // A second start would ring again and connect timedOut() twice, so only the first one with a
    // container counts.
    if (m_container || !container)
        return;
    m_container = container;
    PushService::cancelCall();
    RingtoneService::instance().start(RingtoneKind::Incoming);
    m_ringTimeouts = container->read(ringTimeoutsProvider);
    if (m_ringTimeouts) {
        // Does nothing when the announcement already armed this call, so a page opened 10 s after
        // it has 35 s left, not 45.
        m_ringTimeouts->arm(m_callId);
        connect(m_ringTimeouts.get(), &RingTimeouts::timedOut, this, [this](const QString &callId) {
            // One RingTimeouts serves several calls, hence the id check. Once the user has
            // answered or declined, the outcome of that action closes the page instead.
            if (callId == m_callId && !m_acting)
                dismiss();
        });
    }
    load();
}

QCoro::Task<> IncomingCallViewController::load()
{
    QPointer<IncomingCallViewController> self(this);
    const std::optional<Call> call = co_await fetchCallById(m_callId);
    if (!self)
        co_return;
    // With no row to show, the page closes just as for a call that is already over.
    if (!call || call->isOver()) {
        dismiss();
        co_return;
    }
    supabase::SupabaseClient *c = supabase::supabaseClient();
    // The two lookups count together: if either fails, the name, avatar and group keep their
    // initial values, but the call is still stored and can be answered. A successful lookup
    // without a display name shows "Ai đó" instead.
    bool lookupsOk = c != nullptr;
    QJsonObject profile;
    QJsonValue group;
    if (c) {
        const auto p = co_await c->from(QStringLiteral("profiles"))
                           .select(QStringLiteral("display_name, avatar_url"))
                           .eq(QStringLiteral("id"), call->callerId())
                           .maybeSingle()
                           .execute();
        if (!self)
            co_return;
        lookupsOk = p.ok();
        if (lookupsOk) {
            profile = p.value().data.toObject();
            const auto g = co_await c->from(QStringLiteral("groups"))
                               .select(QStringLiteral("name, type"))
                               .eq(QStringLiteral("id"), call->groupId())
                               .maybeSingle()
                               .execute();
            if (!self)
                co_return;
            lookupsOk = g.ok();
            if (lookupsOk)
                group = g.value().data;
        }
    }
    // From here on accept() and decline() take effect; both return early while m_call is empty.
    m_call = call;
    if (lookupsOk) {
        const QString name = json::text(profile.value(QLatin1String("display_name")));
        m_displayName = name.isEmpty() ? QStringLiteral("Ai đó") : name;
        m_avatarUrl = json::text(profile.value(QLatin1String("avatar_url")));
        m_groupName = json::text(group.toObject().value(QLatin1String("name")));
        // When no group row came back, group is not an object, so the call counts as a group call
        // and the subtitle ends in " · nhóm".
        m_directChat = group.isObject() && group.toObject().value(QLatin1String("type")).toString() == QLatin1String("dm");
    }
    Q_EMIT changed();
    // The time-out may have dismissed the page while the lookups ran; a channel opened now would
    // serve a page that is leaving.
    if (m_dismissed)
        co_return;
    openChannel();
    // A call that ended after the first read but before the channel was listening sends no event,
    // so the row is read once more. Unlike the first read, getting no row here leaves the page
    // open.
    const std::optional<Call> again = co_await fetchCallById(m_callId);
    if (self && again && again->isOver())
        dismiss();
}

void IncomingCallViewController::openChannel()
{
    supabase::SupabaseClient *c = supabase::supabaseClient();
    if (!c)
        return;
    // The handlers belong to the channel and may be called after the controller is gone, so they
    // capture a QPointer instead of this.
    QPointer<IncomingCallViewController> self(this);
    supabase::RealtimeChannel *ch = c->channel(QStringLiteral("incoming-") + m_callId);
    m_channel = ch;
    ch->onPostgresChanges({QStringLiteral("UPDATE"), QStringLiteral("public"), QStringLiteral("calls"),
                           QStringLiteral("id=eq.") + m_callId},
                          [self](const supabase::PostgresChangePayload &p) {
                              if (!self)
                                  return;
                              // A row that does not parse is ignored. The end of the call closes
                              // the page even while an answer is under way, as m_acting is not
                              // checked here.
                              const Result<Call> call = Call::fromJson(p.newRecord);
                              if (call.ok() && call.value().isOver())
                                  self->dismiss();
                          });
    ch->onPostgresChanges({QStringLiteral("UPDATE"), QStringLiteral("public"), QStringLiteral("call_participants"),
                           QStringLiteral("call_id=eq.") + m_callId},
                          [self](const supabase::PostgresChangePayload &p) {
                              // While this device is answering or declining, a status change of
                              // the user's row may be its own doing and must not close the page.
                              if (!self || self->m_acting)
                                  return;
                              const QJsonObject &row = p.newRecord;
                              const QString me = self->currentUserId();
                              // The filter covers the whole call, so rows of other participants
                              // arrive too and are told apart by user_id.
                              if (!me.isEmpty() && row.value(QLatin1String("user_id")).toString() == me
                                  && row.value(QLatin1String("status")).toString() != QLatin1String("ringing"))
                                  self->dismiss(); // answered or refused on another device
                          });
    ch->subscribe();
}

void IncomingCallViewController::accept()
{
    if (!m_call || m_acting || !m_container)
        return;
    if (!rtcEngineAvailable()) {
        // Answering would only close the page again: say so, and leave the call ringing for the others.
        RingtoneService::instance().stop();
        // m_acting stays false on this path, so the user can still decline and the ring time-out
        // still closes the page.
        m_notice = rtcEngineUnavailableText();
        Q_EMIT changed();
        return;
    }
    acceptImpl();
}

void IncomingCallViewController::decline()
{
    if (!m_call || m_acting || !m_container)
        return;
    declineImpl();
}

QCoro::Task<> IncomingCallViewController::acceptImpl()
{
    // Set before the first co_await, so a second tap returns early and the time-out and
    // participant handlers stand back. It is not reset afterwards: both outcomes leave the page.
    m_acting = true;
    if (m_ringTimeouts)
        m_ringTimeouts->cancel(m_callId);
    Q_EMIT changed();
    RingtoneService::instance().stop();
    QPointer<IncomingCallViewController> self(this);
    // The local shared_ptr keeps the call controller alive while its accept() is awaited.
    const std::shared_ptr<CallController> calls = m_container->read(activeCallProvider);
    const bool ok = calls ? co_await calls->accept(*m_call) : false;
    if (!self)
        co_return;
    // A failed answer closes the page rather than offering the buttons again; so does a missing
    // call controller.
    if (ok)
        Q_EMIT acceptedRequested();
    else
        dismiss();
}

QCoro::Task<> IncomingCallViewController::declineImpl()
{
    m_acting = true;
    if (m_ringTimeouts)
        m_ringTimeouts->cancel(m_callId);
    Q_EMIT changed();
    RingtoneService::instance().stop();
    QPointer<IncomingCallViewController> self(this);
    // The page closes once the refusal has finished, and without a call controller it closes at
    // once.
    if (const std::shared_ptr<CallController> calls = m_container->read(activeCallProvider))
        co_await calls->decline(*m_call);
    if (self)
        dismiss();
}

void IncomingCallViewController::dismiss()
{
    // Comes before the m_dismissed check, so a repeated call still silences the ringtone. The
    // time-out, both realtime handlers, load() and a finished action can all end up here, but the
    // page is asked to leave only once.
    RingtoneService::instance().stop();
    if (m_dismissed)
        return;
    if (m_ringTimeouts)
        m_ringTimeouts->cancel(m_callId);
    // Set before the signal, so that a slot leading back into dismiss() does not emit it again.
    m_dismissed = true;
    Q_EMIT dismissRequested();
}

} // namespace kv
