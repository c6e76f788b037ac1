// The message list's live changes: one guarded channel with six database-change listeners, merged into
// the paged and optimistic list.
#include "features/chat/sync/message_sync.h"

#include "features/chat/providers/messages_internal.h"
#include "features/chat/providers/messages_notifier.h"
#include "providers/profiles_providers.h"
#include "services/backend/realtime_guard.h"

namespace kv {

using namespace messages_detail;
using supabase::PostgresChangeFilter;
using supabase::PostgresChangePayload;
using supabase::PostgrestQuery;
using supabase::RealtimeChannel;
using supabase::supabaseClient;

namespace {

const QString kInsert = QStringLiteral("INSERT");
const QString kUpdate = QStringLiteral("UPDATE");
const QString kDelete = QStringLiteral("DELETE");
const QString kProfileSelect = QStringLiteral("display_name, avatar_url, role");
const QString kMessageReactionsKey = QStringLiteral("message_reactions");

// Limits a listener to one group: for a group id of 42 the filter reads "group_id=eq.42".
PostgresChangeFilter changeFilter(const QString &event, const QString &table, const QString &groupId)
{
    PostgresChangeFilter f;
    f.event = event;
    f.table = table;
    f.filter = QStringLiteral("group_id=eq.") + groupId;
    return f;
}

// The sender object a live row lacks: from the people already loaded, or a nameless member.
QJsonObject senderObject(const std::optional<Profile> &p)
{
    QJsonObject o;
    if (p) {
        o.insert(QStringLiteral("display_name"), p->displayName());
        o.insert(QStringLiteral("avatar_url"), p->avatarUrl() ? QJsonValue(*p->avatarUrl()) : QJsonValue());
        o.insert(QStringLiteral("role"), p->role());
    } else {
        // An empty name holds the place until patchSenderProfile has read the real one; onInsert
        // starts that read when the sender is unknown.
        o.insert(QStringLiteral("display_name"), QString());
        o.insert(QStringLiteral("avatar_url"), QJsonValue());
        o.insert(QStringLiteral("role"), Profile::kRoleMember);
    }
    return o;
}

} // namespace

// The guard gets a function that builds the channel, not a finished channel, so each call of it
// registers the listeners afresh. The callbacks hold a QPointer, because they may run after this
// object is gone, and check mounted() before they touch the list.
void MessageSync::subscribe()
{
    const QString name =
        QStringLiteral("messages:") + m_list.groupId() + QLatin1Char(':') + QString::number(m_channelStamp);
    QPointer<MessageSync> self(this);
    m_guard = new RealtimeGuard(
        name, [self](const QString &topic) { return self ? self->buildChannel(topic) : nullptr; },
        [self] {
            if (self && self->mounted())
                self->keepCatchingUp();
        },
        true, this);
    m_guard->start();
}

// An insert is handled from the row it carries, while updates and reaction changes pass on only
// the message id and the handlers read the current state from the backend. Without a client there
// is no channel and the result is null.
RealtimeChannel *MessageSync::buildChannel(const QString &topic)
{
    auto *client = supabaseClient();
    if (!client)
        return nullptr;
    RealtimeChannel *ch = client->channel(topic);
    QPointer<MessageSync> self(this);
    ch->onPostgresChanges(changeFilter(kInsert, kMessages, m_list.groupId()), [self](const PostgresChangePayload &p) {
        if (self && self->mounted())
            self->onInsert(p.newRecord);
    });
    ch->onPostgresChanges(changeFilter(kUpdate, kMessages, m_list.groupId()), [self](const PostgresChangePayload &p) {
        const QJsonValue id = p.newRecord.value(kId);
        if (self && self->mounted() && id.isString())
            self->onUpdate(id.toString());
    });
    // A delete has no new row, so the id comes from the old record.
    ch->onPostgresChanges(changeFilter(kDelete, kMessages, m_list.groupId()), [self](const PostgresChangePayload &p) {
        const QJsonValue id = p.oldRecord.value(kId);
        if (self && self->mounted() && id.isString())
            self->onDelete(id.toString());
    });
    // All three reaction events lead to the same handler, since it reads the message's whole set
    // again whatever happened to one reaction.
    for (const QString &event : {kInsert, kUpdate, kDelete}) {
        const bool old = event == kDelete;
        ch->onPostgresChanges(changeFilter(event, kReactions, m_list.groupId()), [self, old](const PostgresChangePayload &p) {
            const QJsonValue id = (old ? p.oldRecord : p.newRecord).value(kMessageId);
            if (self && self->mounted() && id.isString())
                self->onReactionChange(id.toString());
        });
    }
    return ch;
}

// ---- handlers

QCoro::Task<> MessageSync::onInsert(QJsonObject row)
{
    const QJsonValue idValue = row.value(kId);
    if (!idValue.isString() || !mounted())
        co_return;
    const QString id = idValue.toString();
    if (m_list.store().contains(id))
        co_return; // an own send already taken over, or a page that had it
    QPointer<MessageSync> self(this);

    // The live row has no joined sender or reactions, so both are added before parsing: the sender
    // from the loaded people or as a placeholder, the reactions as an empty array.
    const QString senderId = row.value(kSenderId).toString();
    const std::optional<Profile> sender = senderId.isEmpty() ? std::nullopt : knownProfile(senderId);
    row.insert(kProfiles, senderObject(sender));
    row.insert(kMessageReactionsKey, QJsonArray());
    std::optional<Message> parsed = Message::fromJson(row);
    if (!parsed)
        co_return;
    Message m = std::move(*parsed);
    // A reply waits for enrichReplies before it is shown. If that fails, the message goes in as
    // parsed and is not lost.
    if (m.replyTo()) {
        Result<QList<Message>> enriched = co_await enrichReplies(listOf(m));
        if (!self || !self->mounted())
            co_return;
        if (enriched && !enriched.value().isEmpty())
            m = enriched.value().first();
    }
    MessagesNotifier &list = self->m_list;
    // Checked a second time because a page or an own send may have added the same id during the
    // wait above; without it the message could appear twice.
    if (list.hiddenForMe(m) || list.store().contains(id))
        co_return;
    // When indexPollBumps answers true, the whole list is sorted again with the new message in it;
    // otherwise the message is only put in its place by time.
    if (list.indexPollBumps(listOf(m))) {
        QList<Message> all = list.messages();
        all.append(m);
        list.setList(list.sorted(std::move(all)));
    } else {
        list.insertByTime(m);
    }
    // Comes after the message is in the list, so the profile read can find it by id. If a, b and c
    // arrive from one unknown sender, a starts the read, b and c join its set, and the single
    // answer patches all three.
    if (!sender && !senderId.isEmpty()) {
        // One read per unknown sender however many of its messages arrive meanwhile.
        auto fetching = self->m_senderFetches.find(senderId);
        if (fetching != self->m_senderFetches.end()) {
            fetching->insert(id);
        } else {
            // The entry must exist before the call: the coroutine runs at once up to its first
            // wait, and without a client it removes the entry there.
            self->m_senderFetches.insert(senderId, QSet<QString>{id});
            self->patchSenderProfile(senderId);
        }
    }
}

// The sender's profile among the loaded people; the index is rebuilt only when they change.
std::optional<Profile> MessageSync::knownProfile(const QString &userId)
{
    // Avoids going through all people for every message. An empty result here is what makes
    // onInsert read the profile from the backend.
    if (m_profileIndexStale) {
        m_profileIndex.clear();
        Ref ref = m_list.ref();
        if (auto people = ref.read(allProfilesProvider); people && people->hasValue()) {
            m_profileIndex.reserve(people->value().size());
            for (const Profile &p : people->value())
                m_profileIndex.insert(p.id(), p);
            m_profileIndexStale = false; // until loaded, every insert looks again
        }
    }
    const auto it = m_profileIndex.constFind(userId);
    if (it == m_profileIndex.constEnd())
        return std::nullopt;
    return *it;
}

QCoro::Task<> MessageSync::patchSenderProfile(QString senderId)
{
    auto *client = supabaseClient();
    if (!client) {
        m_senderFetches.remove(senderId);
        co_return;
    }
    QPointer<MessageSync> self(this);
    PostgrestQuery q = client->from(kProfiles);
    q.select(kProfileSelect).eq(kId, senderId).maybeSingle();
    const Result<supabase::PostgrestResponse> r = co_await q.execute();
    if (!self)
        co_return;
    // Taken out before the answer is judged, so a failed read also ends the entry. Otherwise later
    // messages of this sender would join a read that is already over and keep the placeholder.
    const QSet<QString> messageIds = self->m_senderFetches.take(senderId);
    if (!self->mounted() || !r || !r.value().data.isObject())
        co_return;
    const Result<MiniProfile> profile = MiniProfile::fromJson(r.value().data);
    if (!profile)
        co_return;
    // Looks each message up again instead of keeping copies from the insert, so changes made
    // meanwhile survive and messages removed since are skipped.
    for (const QString &messageId : messageIds)
        if (std::optional<Message> m = self->m_list.messageById(messageId))
            self->m_list.replaceMessage(m->withSender(profile.value()));
}

// Has three outcomes that onUpdate treats differently: an error when the read or the reply lookup
// failed, an empty optional when no message could be made of the answer, or the message itself.
QCoro::Task<Result<std::optional<Message>>> MessageSync::fetchOne(QString messageId)
{
    auto *client = supabaseClient();
    if (!client)
        co_return noClient();
    QPointer<MessageSync> self(this);
    PostgrestQuery q = client->from(kMessages);
    q.select(messageSelect).eq(kId, messageId).maybeSingle();
    const Result<supabase::PostgrestResponse> r = co_await q.execute();
    if (!r)
        co_return r.error();
    if (!self)
        co_return Error::cancelled();
    std::optional<Message> m = Message::fromJson(r.value().data.toObject());
    if (!m)
        co_return std::optional<Message>();
    Result<QList<Message>> enriched = co_await self->enrichReplies(listOf(*m));
    if (!enriched)
        co_return enriched.error();
    co_return std::optional<Message>(enriched.value().first());
}

QCoro::Task<> MessageSync::onUpdate(QString messageId)
{
    QPointer<MessageSync> self(this);
    // Say two updates of one message take tickets 7 and 8. If 7 answers first, it finds 8 stored
    // and is dropped. If 8 answers first, it removes the entry, and 7 then finds the default 0 and
    // is dropped too.
    const quint64 ticket = ++m_nextUpdateRead;
    m_updateReads.insert(messageId, ticket);
    Result<std::optional<Message>> fetched = co_await fetchOne(messageId);
    if (!self || self->m_updateReads.value(messageId) != ticket)
        co_return; // gone, or a later change of the message is being read: its answer is the newer one
    self->m_updateReads.remove(messageId);
    // A failed read leaves the shown message alone; only a successful read that yields no message,
    // or a hidden one, removes it.
    if (!self->mounted() || !fetched)
        co_return;
    const std::optional<Message> &m = fetched.value();
    if (!m || self->m_list.hiddenForMe(*m))
        self->m_list.removeMessage(messageId);
    else
        self->m_list.replaceMessage(*m); // in place; a message never loaded is not added
}

// Can take the id by reference because it never suspends; the coroutines here take theirs by
// value, as the caller's string may be gone when they resume.
void MessageSync::onDelete(const QString &messageId)
{
    if (mounted())
        m_list.removeMessage(messageId);
}

QCoro::Task<> MessageSync::onReactionChange(QString messageId)
{
    // Reactions to a message that is not loaded are ignored before any request is made.
    if (messageId.isEmpty() || !mounted() || !m_list.store().contains(messageId))
        co_return;
    auto *client = supabaseClient();
    if (!client)
        co_return;
    QPointer<MessageSync> self(this);
    PostgrestQuery q = client->from(kReactions);
    q.select(kReactionSelect).eq(kMessageId, messageId);
    const Result<supabase::PostgrestResponse> r = co_await q.execute();
    if (!self || !self->mounted() || !r)
        co_return;
    // Builds the full set from the answer, so an empty answer clears the message's reactions and a
    // row that cannot be parsed is left out.
    QList<MessageReaction> reactions;
    for (const QJsonValue &v : rowsOf(r.value().data))
        if (std::optional<MessageReaction> reaction = MessageReaction::fromEmbedded(v.toObject()))
            reactions.append(*reaction);
    // The message may have been removed or replaced during the read, so the reactions go onto its
    // current state.
    if (std::optional<Message> m = self->m_list.messageById(messageId))
        self->m_list.replaceMessage(m->withReactions(reactions));
}

} // namespace kv
