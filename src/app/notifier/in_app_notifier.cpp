/*
 * Turns realtime database rows into what the user sees: message notifications, buzz and alarm
 * screens, and ringing calls. start() opens one guarded channel whose five callbacks hand the new
 * row to a handler, which first decides whether the row concerns the current user. Handlers that
 * wait for the network are coroutines: they take the row by value and check a QPointer after a
 * wait before they touch the notifier again. They share the name cache m_names and the flag
 * m_buzzShowing. Call updates lead to dismissRingingCall(), which undoes what an incoming call set
 * up.
 */
#include "app/notifier/in_app_notifier.h"

#include "app/alerts/alert_payloads.h"
#include "features/calls/incoming/incoming_call_controller.h"
#include "features/calls/incoming/ring_timeouts.h"
#include "features/calls/models/call.h"
#include "features/calls/providers/call_providers.h"
#include "features/chat/providers/active_chat.h"
#include "features/chat/providers/all_groups_notifier.h"
#include "models/json_fields.h"
#include "providers/app_visibility.h"
#include "providers/current_user.h"
#include "router/app_router.h"
#include "router/router_provider.h"
#include "services/backend/realtime_guard.h"
#include "services/push/desktop_notifications.h"
#include "services/push/notification_text.h"
#include "services/push/push_service.h"
#include "services/sound/alarm_service.h"
#include "supabase/supabase_client.h"
#include "utils/text/formatters.h"
#include "windows/bring_to_front.h"

#include <QRegularExpression>

namespace kv {

using notifier::AlertOutcome;
using notifier::MessageOutcome;
using supabase::PostgresChangeFilter;
using supabase::PostgresChangePayload;
using supabase::RealtimeChannel;

namespace notifier {

namespace {

// Closes a mention in the message text. Display names may contain spaces, so this invisible
// character is what shows where the name ends.
const QChar kZeroWidthSpace(0x200B);

// A non-empty text, or none.
std::optional<QString> presentText(const QJsonValue &v)
{
    if (!v.isString() || v.toString().isEmpty())
        return std::nullopt;
    return v.toString();
}

// Empty for text, html and unknown types; previewOf() takes that as the sign to use the content
// instead.
QString mediaLabel(const QString &type)
{
    if (type == QLatin1String("image"))
        return QStringLiteral("Hình ảnh");
    if (type == QLatin1String("video"))
        return QStringLiteral("Video");
    if (type == QLatin1String("file"))
        return QStringLiteral("Tệp đính kèm");
    if (type == QLatin1String("audio"))
        return QStringLiteral("Tin nhắn thoại");
    if (type == QLatin1String("poll"))
        return QStringLiteral("Bình chọn mới");
    return {};
}

// Finds an "@all" without the closing zero-width space. "hi @all" matches; "a@all" does not,
// because a Latin letter stands before the sign, and neither does "@allen", because white space or
// the end must follow.
const QRegularExpression &allWordPattern()
{
    // \s as Unicode white space, like the patterns of the other clients.
    static const QRegularExpression re(QStringLiteral("(?:^|\\s|[^a-zA-Z])@all(?:\\s|$)"),
                                       QRegularExpression::UseUnicodePropertiesOption);
    return re;
}

// Captures the name between "@" and the zero-width space: "@Văn An" with the mark after it gives
// "Văn An". Without the mark, or with a line break before it, there is no token.
const QRegularExpression &mentionTokenPattern()
{
    static const QRegularExpression re(QStringLiteral("@([^\\x{200B}\\n]+)\\x{200B}"));
    return re;
}

} // namespace

// Tries the media label, then the content, then a general "new message" text, so the result handed
// to notificationPreview() is never empty. An html message with nothing left after its tags are
// removed ends at the general text. A row without a type counts as text.
QString previewOf(const QJsonObject &row)
{
    const QString type = json::text(row.value(QLatin1String("content_type")), QStringLiteral("text"));
    const QString content = json::text(row.value(QLatin1String("content")));
    QString preview = mediaLabel(type);
    if (preview.isEmpty()) {
        if (type == QLatin1String("html")) {
            // The text the chat list shows: tags out, character references read once. The desktop
            // notification escapes it again for servers that read markup.
            preview = Formatters::messagePreview(content, type);
        } else {
            preview = content.trimmed();
        }
    }
    if (preview.isEmpty())
        preview = QStringLiteral("Tin nhắn mới");
    return notificationPreview(preview);
}

// Only text and html can mention someone; a row whose content_type is missing or not a string is
// searched as well. Both forms of "@all" are tried before the name, so they count even when the
// user's own name is unknown.
bool mentionsMe(const QJsonObject &row, const QString &myDisplayName)
{
    const QJsonValue typeValue = row.value(QLatin1String("content_type"));
    if (typeValue.isString() && typeValue.toString() != QLatin1String("text")
        && typeValue.toString() != QLatin1String("html"))
        return false;
    const QString content = json::text(row.value(QLatin1String("content")));
    if (content.isEmpty())
        return false;
    if (content.contains(QStringLiteral("@all") + kZeroWidthSpace))
        return true;
    if (allWordPattern().match(content).hasMatch())
        return true;
    const QString me = myDisplayName.trimmed().toLower();
    // Without this return, a token of blanks only would be trimmed to an empty text and equal the
    // empty name.
    if (me.isEmpty())
        return false;
    QRegularExpressionMatchIterator it = mentionTokenPattern().globalMatch(content);
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        // The whole name has to agree, apart from case and outer blanks: a token "An" does not
        // mention "An Bình".
        if (m.captured(1).trimmed().toLower() == me)
            return true;
    }
    return false;
}

// A mention replaces the preview in every type of group. Otherwise sender "An" with preview "ok"
// gives "An: ok" in a "normal" group and just "ok" in other types.
QString messageBody(const QString &senderName, const QString &preview, bool mentioned, const QString &groupType)
{
    if (mentioned)
        return senderName + QStringLiteral(" đã nhắc tới bạn");
    if (groupType == QLatin1String("normal"))
        return senderName + QStringLiteral(": ") + preview;
    return preview;
}

} // namespace notifier

namespace {

using notifier::presentText;

QString unknownSender()
{
    return QStringLiteral("Ai đó");
}

QString defaultAlertTitle()
{
    return QStringLiteral("Thông báo khẩn cấp");
}

// The metadata has to be a JSON object; the same data held as a string does not make a buzz.
bool isBuzz(const QJsonObject &row)
{
    const QJsonValue metadata = row.value(QLatin1String("metadata"));
    return metadata.isObject() && metadata.toObject().value(QLatin1String("kind")) == QLatin1String("buzz");
}

supabase::PostgrestQuery senderNameQuery(const supabase::SupabaseClient &c, const QString &userId)
{
    supabase::PostgrestQuery q = c.from(QStringLiteral("profiles"));
    q.select(QStringLiteral("display_name")).eq(QStringLiteral("id"), userId).maybeSingle();
    return q;
}

// The last field, the filter, stays empty: the subscription does not narrow the rows to this user,
// so each handler has to do that itself.
PostgresChangeFilter change(const char *event, const char *table)
{
    return PostgresChangeFilter{QString::fromLatin1(event), QStringLiteral("public"), QString::fromLatin1(table), {}};
}

// The app is in front of the user: resumed (no report yet counts as resumed) and not hidden to the tray.
bool appResumed()
{
    const AppVisibilitySource &source = appVisibilitySource();
    const std::optional<AppLifecycleState> state = source.lifecycleState();
    return source.trayWindowVisible() && (!state || *state == AppLifecycleState::resumed);
}

} // namespace

InAppNotifier::InAppNotifier(Ref ref, QObject *parent) : QObject(parent), m_ref(std::move(ref)) {}

InAppNotifier::~InAppNotifier()
{
    stop();
    QObject::disconnect(m_buzzWatch);
    QObject::disconnect(m_buzzRouterGone);
}

// A second call does nothing while a guard exists; after stop(), a new call makes a new guard.
void InAppNotifier::start()
{
    if (m_guard)
        return;
    QPointer<InAppNotifier> self(this);
    // The guard calls this to get a channel, possibly after the notifier or the client has gone,
    // hence the null result. The callbacks hold the QPointer and not `this` for the same reason.
    auto build = [self](const QString &topic) -> RealtimeChannel * {
        supabase::SupabaseClient *c = supabase::supabaseClient();
        if (!c || !self)
            return nullptr;
        RealtimeChannel *ch = c->channel(topic);
        // The outcome that onInsert() returns is dropped here; the handler has done its work by
        // side effects.
        ch->onPostgresChanges(change("INSERT", "messages"), [self](const PostgresChangePayload &p) {
            if (self)
                self->onInsert(p.newRecord);
        });
        ch->onPostgresChanges(change("INSERT", "urgent_alerts"), [self](const PostgresChangePayload &p) {
            if (self)
                self->onUrgentAlert(p.newRecord);
        });
        ch->onPostgresChanges(change("INSERT", "calls"), [self](const PostgresChangePayload &p) {
            if (self)
                self->onIncomingCall(p.newRecord);
        });
        ch->onPostgresChanges(change("UPDATE", "calls"), [self](const PostgresChangePayload &p) {
            if (self)
                self->onCallEnded(p.newRecord);
        });
        ch->onPostgresChanges(change("UPDATE", "call_participants"), [self](const PostgresChangePayload &p) {
            if (self)
                self->onMyParticipantChanged(p.newRecord);
        });
        return ch;
    };
    m_guard = new RealtimeGuard(QStringLiteral("in-app-notify"), build, {}, true, this);
    m_guard->start();
}

// The member is cleared before the guard is disposed of, so a repeated call, such as the
// destructor's after the provider's, finds nothing to do. A buzz page on show is not affected.
void InAppNotifier::stop()
{
    if (!m_guard)
        return;
    RealtimeGuard *guard = m_guard;
    m_guard = nullptr;
    guard->dispose();
    guard->deleteLater();
}

// Empty when there is no user. presentText() never yields an empty id, so with no user no row
// passes as the user's own message or as an alert for them.
QString InAppNotifier::currentUserId()
{
    const std::shared_ptr<QString> id = m_ref.read(currentUserIdProvider);
    return id ? *id : QString();
}

// The router of the routed app, while it exists (this never creates one).
AppRouter *InAppNotifier::router()
{
    ProviderContainer *c = m_ref.container();
    if (!m_ref.mounted() || !c || !c->exists(routerProvider))
        return nullptr;
    return m_ref.read(routerProvider).get();
}

// The checks run from cheap to costly, and the name lookup comes only when something is going to
// be shown. The returned outcome names the check that ended the work. The buzz branch stands
// before the system, open chat and mute checks, so none of these holds a buzz back.
QCoro::Task<MessageOutcome> InAppNotifier::onInsert(QJsonObject row)
{
    const std::optional<QString> groupId = presentText(row.value(QLatin1String("group_id")));
    const std::optional<QString> senderId = presentText(row.value(QLatin1String("sender_id")));
    if (!groupId || !senderId)
        co_return MessageOutcome::MissingIds;
    if (*senderId == currentUserId())
        co_return MessageOutcome::OwnMessage;

    QPointer<InAppNotifier> self(this);
    if (isBuzz(row)) {
        // Whatever the mute, the open chat or the window: one buzz screen at a time.
        if (m_buzzShowing)
            co_return MessageOutcome::BuzzSkipped;
        const QString name = co_await senderName(*senderId);
        if (!self || !self->m_ref.mounted())
            co_return MessageOutcome::BuzzSkipped;
        if (self->m_buzzShowing) // another buzz got there during the lookup
            co_return MessageOutcome::BuzzSkipped;
        self->showBuzz(*groupId, name);
        // showBuzz() returns without setting the flag when there is no router, so the flag tells
        // whether the page was really opened.
        co_return self->m_buzzShowing ? MessageOutcome::BuzzShown : MessageOutcome::BuzzSkipped;
    }

    if (row.value(QLatin1String("content_type")) == QLatin1String("system"))
        co_return MessageOutcome::SystemMessage;
    if (isViewingChat(*groupId))
        co_return MessageOutcome::ViewingChat;

    // The last loaded list (also during a reload or after a failed one); never loaded for this.
    std::optional<GroupWithPreview> group;
    if (ProviderContainer *c = m_ref.container(); c && c->exists(allGroupsProvider)) {
        const std::shared_ptr<AllGroupsNotifier> groups = m_ref.read(allGroupsProvider);
        if (groups && groups->hasList())
            group = groups->groupById(*groupId);
    }
    // Both the mute setting and the notification's title come from the list entry, so a message of
    // an unlisted group shows nothing.
    if (!group)
        co_return MessageOutcome::GroupNotListed;
    if (group->isMuted())
        co_return MessageOutcome::GroupMuted;

    const QString name = co_await senderName(*senderId);
    if (!self || !self->m_ref.mounted())
        co_return MessageOutcome::NotifyFailed;
    const QString preview = notifier::previewOf(row);
    // Either the pointer or the optional inside it may be empty. The name is then empty too, and
    // only "@all" can count as a mention.
    const std::shared_ptr<std::optional<Profile>> profile = self->m_ref.read(currentProfileProvider);
    const QString myName = profile && *profile ? (*profile)->displayName() : QString();
    const bool mentioned = notifier::mentionsMe(row, myName);
    const QString body = notifier::messageBody(name, preview, mentioned, group->type());
    const QString title = group->displayName();
    // The group id goes along as the notification's payload argument, and the mention flag beside
    // it.
    const Result<void> shown = co_await PushService::showLocalMessage(title, body, *groupId, mentioned);
    co_return shown.ok() ? MessageOutcome::Notified : MessageOutcome::NotifyFailed;
}

// The id is taken by value because it is used again after the wait, as the cache key. A cached
// name is returned without a request; without a client, the general "someone" text is returned and
// not cached.
QCoro::Task<QString> InAppNotifier::senderName(QString userId)
{
    if (const auto it = m_names.constFind(userId); it != m_names.cend())
        co_return *it;
    const supabase::SupabaseClient *c = supabase::supabaseClient();
    if (!c)
        co_return unknownSender();
    QPointer<InAppNotifier> self(this);
    const supabase::PostgrestQuery q = senderNameQuery(*c, userId);
    const Result<supabase::PostgrestResponse> r = co_await q.execute();
    if (!r.ok())
        co_return unknownSender(); // not cached: the next message asks again
    // A missing profile or name gives the general text, so the caller always has something to
    // print.
    const QString name = json::text(r.value().data.toObject().value(QLatin1String("display_name")), unknownSender());
    if (self)
        self->m_names.insert(userId, name);
    co_return name;
}

// Opens the buzz page and holds m_buzzShowing until that page is gone. The caller has to check the
// flag first, since this method does not.
void InAppNotifier::showBuzz(const QString &groupId, const QString &senderName)
{
    AppRouter *r = router();
    if (!r)
        return; // no routed app to show it on: nothing is left waiting
    // Set before the push, so that anything the push sets off already finds a buzz on show.
    m_buzzShowing = true;
    bringAppWindowToFront();
    r->push(QStringLiteral("/buzz"), QVariant::fromValue(BuzzPayload{senderName, groupId}));
    // The buzz is showing until its page leaves the stack (or the router goes).
    const quint64 key = r->stack().isEmpty() ? 0 : r->stack().constLast().key;
    QPointer<InAppNotifier> self(this);
    // Connections left from an earlier buzz would otherwise be lost when the handles are
    // overwritten, and could then end this buzz.
    QObject::disconnect(m_buzzWatch);
    QObject::disconnect(m_buzzRouterGone);
    // Shared by both connections below: whichever fires first removes the two and frees the flag
    // for the next buzz.
    auto finish = [self] {
        if (!self)
            return;
        QObject::disconnect(self->m_buzzWatch);
        QObject::disconnect(self->m_buzzRouterGone);
        self->m_buzzShowing = false;
    };
    // Any change of the stack comes here, so the entry is searched for by key: a page opened above
    // the buzz does not end it. The plain pointer r is valid in the lambda because r itself sends
    // the signal.
    m_buzzWatch = connect(r, &AppRouter::pagesChanged, this, [r, key, finish] {
        for (const RouteEntry &e : r->stack()) {
            if (e.key == key)
                return;
        }
        finish();
    });
    // A destroyed router sends no more page changes; without this the flag would stay set and
    // block later buzzes.
    m_buzzRouterGone = connect(r, &QObject::destroyed, this, finish);
}

// Runs without waiting, so a reference to the row is enough. An alert that comes while an alarm
// plays is dropped here, not queued.
AlertOutcome InAppNotifier::onUrgentAlert(const QJsonObject &row)
{
    const std::optional<QString> target = presentText(row.value(QLatin1String("target_user_id")));
    if (!target || *target != currentUserId())
        return AlertOutcome::NotForMe;
    if (AlarmService::instance().isPlaying())
        return AlertOutcome::AlarmRinging; // one alarm at a time
    AppRouter *r = router();
    if (!r)
        return AlertOutcome::NoRouter;
    if (!appResumed())
        bringAppWindowToFront();
    // The title is trimmed only for the test: a title of blanks gets the default, any other is
    // shown as it came.
    const QString title = json::text(row.value(QLatin1String("title")));
    const AlarmPayload payload{title.trimmed().isEmpty() ? defaultAlertTitle() : title,
                               json::text(row.value(QLatin1String("body")))};
    r->push(QStringLiteral("/alarm"), QVariant::fromValue(payload));
    return AlertOutcome::AlarmShown;
}

// Gives true when the incoming-call page or a notification is up for the call, also when the page
// had been opened before. A false does not mean that nothing was done, as the ring timeout may
// already be armed.
QCoro::Task<bool> InAppNotifier::onIncomingCall(QJsonObject row)
{
    const Result<Call> parsed = Call::fromJson(row);
    const QString me = currentUserId();
    if (!parsed.ok() || me.isEmpty())
        co_return false;
    const Call call = parsed.value();
    // Leaves out calls that are already past ringing and those this user started.
    if (call.status() != QLatin1String("ringing") || call.callerId() == me)
        co_return false;
    const supabase::SupabaseClient *c = supabase::supabaseClient();
    if (!c)
        co_return false;
    QPointer<InAppNotifier> self(this);
    // The call row names the caller but does not show whether this user is being rung, so the
    // user's own participant row is asked for.
    const Result<supabase::PostgrestResponse> own = co_await c->from(QStringLiteral("call_participants"))
                                                        .select(QStringLiteral("status"))
                                                        .eq(QStringLiteral("call_id"), call.id())
                                                        .eq(QStringLiteral("user_id"), me)
                                                        .maybeSingle()
                                                        .execute();
    // With no such row the status reads as an empty text, so a call this user has no part in ends
    // here too.
    if (!self || !own.ok()
        || own.value().data.toObject().value(QLatin1String("status")).toString() != QLatin1String("ringing"))
        co_return false;
    // The call rings here from now on, whether or not its page ever opens.
    if (const std::shared_ptr<RingTimeouts> timeouts = self->m_ref.read(ringTimeoutsProvider))
        timeouts->arm(call.id());
    // In front of the user, with a router, the page is opened and no notification is made. If
    // either is missing, the code goes on to the notification below.
    if (appResumed()) {
        // The window is in front of the user: the incoming-call page opens in it, as a click on the
        // notification would open it.
        AppRouter *r = self->router();
        // The set belongs to PushService and is shared with it. The id goes in before the push, so
        // a call already listed there does not get a second page.
        QSet<QString> &shown = PushService::shownIncomingCallIds();
        if (r) {
            if (!shown.contains(call.id())) {
                shown.insert(call.id());
                r->push(QStringLiteral("/call/incoming/") + call.id());
            }
            co_return true;
        }
    }
    const QString title = co_await senderName(call.callerId());
    if (!self)
        co_return false;
    const Result<supabase::PostgrestResponse> group = co_await c->from(QStringLiteral("groups"))
                                                          .select(QStringLiteral("name, type"))
                                                          .eq(QStringLiteral("id"), call.groupId())
                                                          .maybeSingle()
                                                          .execute();
    if (!self)
        co_return false;
    const QJsonValue g = group.ok() ? group.value().data : QJsonValue();
    // A failed lookup counts as a direct call. An answer without a row is not an object, so it
    // counts as a group call with an empty name; a row of type "dm" is direct.
    const bool direct = !group.ok() || (g.isObject() && g.toObject().value(QLatin1String("type")).toString() == QLatin1String("dm"));
    const QString body = IncomingCallViewController::subtitleFor(call.isVideo(), direct,
                                                                 json::text(g.toObject().value(QLatin1String("name"))));
    DesktopNotifications *notifications = PushService::notifications();
    // The notification service may not be set up yet. It is asked for again after init(), because
    // it can still be null then.
    if (!notifications) {
        co_await PushService::init();
        notifications = PushService::notifications();
    }
    if (!self || !notifications)
        co_return false;
    // Incoming calls share one notification id, so the call itself is told by the payload: call 7
    // gives "call:7".
    const Result<void> shown = co_await notifications->show(PushService::kIncomingCallNotificationId, title, body,
                                                            NotificationDetails::message(),
                                                            QStringLiteral("call:") + call.id());
    co_return shown.ok();
}

// Comes with each update of a call row; only a final status takes the ringing away, so a change to
// a running call leaves it alone.
void InAppNotifier::onCallEnded(const QJsonObject &row)
{
    const Result<Call> call = Call::fromJson(row);
    if (!call.ok() || !CallStatus::isOver(call.value().status()))
        return;
    dismissRingingCall(call.value().id());
}

// Any status of the user's own other than "ringing" means that the ringing here should end, for
// example when the call was answered on another device. The two checks further down keep a call
// that this device has taken or is just answering.
void InAppNotifier::onMyParticipantChanged(const QJsonObject &row)
{
    const std::optional<QString> userId = presentText(row.value(QLatin1String("user_id")));
    const std::optional<QString> callId = presentText(row.value(QLatin1String("call_id")));
    if (!userId || !callId)
        return;
    const QJsonValue status = row.value(QLatin1String("status"));
    if (*userId != currentUserId() || !status.isString() || status.toString() == QLatin1String("ringing"))
        return;
    const std::shared_ptr<CallController> calls = m_ref.read(activeCallProvider);
    if (calls && calls->state() && calls->state()->call.id() == *callId)
        return; // the call in progress here
    if (calls && calls->isAcceptingCall(*callId))
        return; // this device is answering it
    dismissRingingCall(*callId);
}

// The call is over for this device: its notification, its native display and its ringing state go.
void InAppNotifier::dismissRingingCall(const QString &callId)
{
    // Each step may run for a call that never rang here, since the updates are not matched against
    // the calls shown. Taking the id out of the set lets the page open again if the same call is
    // announced anew.
    PushService::cancelCall();
    PushService::shownIncomingCallIds().remove(callId);
    CallKitService::endIncoming();
    if (const std::shared_ptr<IncomingCallController> incoming = m_ref.read(incomingCallProvider))
        incoming->clear(callId);
    // Ends the timeout that onIncomingCall() armed, which would otherwise go on running for a
    // finished call.
    if (const std::shared_ptr<RingTimeouts> timeouts = m_ref.read(ringTimeoutsProvider))
        timeouts->cancel(callId);
}

// Reading the provider is enough to start listening. The dispose callback holds a weak pointer, so
// it does not keep the notifier alive; it calls stop() because someone else may still hold the
// notifier, and its channel should close all the same.
const Provider<InAppNotifier> inAppNotifierProvider{QStringLiteral("inAppNotifierProvider"), [](Ref &ref) {
    auto notifier = std::make_shared<InAppNotifier>(ref);
    notifier->start();
    std::weak_ptr<InAppNotifier> weak = notifier;
    ref.onDispose([weak] {
        if (auto n = weak.lock())
            n->stop();
    });
    return notifier;
}};

} // namespace kv
