/*
 * Creates, edits and deletes polls, stores votes and posts the notices about them. A poll is two
 * rows, a chat message and a poll row that refers to it, and votes refer to options by index. That
 * is why the order of writes matters: the message comes before its poll, and on an edit the new
 * options come before the votes that must follow them. Each step is a separate request, so a
 * failure half-way is answered by undoing the earlier step or by reloading what is stored.
 */
#include "features/chat/actions/poll_actions.h"

#include "features/chat/actions/message_actions.h"
#include "features/chat/providers/messages_internal.h"
#include "features/chat/providers/messages_notifier.h"
#include "features/chat/polls/poll_option_pairing.h"
#include "features/chat/providers/poll_providers.h"
#include "models/json_fields.h"
#include "models/wire_time.h"
#include "utils/clock.h"
#include "utils/log.h"

#include <algorithm>

namespace kv {

using namespace messages_detail;
using supabase::PostgrestQuery;
using supabase::supabaseClient;

namespace {

constexpr QStringView kPollLog = u"[polls] ";

const QString kQuestion = QStringLiteral("question");
const QString kOptions = QStringLiteral("options");
const QString kExpiresAt = QStringLiteral("expires_at");
const QString kDisplayName = QStringLiteral("display_name");
const QString kVoteReadSelect = QStringLiteral("options, expires_at, message_id, anonymous");
const QString kAnonymousVoter = QStringLiteral("1 người dùng");
const QString kSomeone = QStringLiteral("Ai đó");
const QString kVotedFor = QStringLiteral(" đã bình chọn ");
const QString kChangedTo = QStringLiteral(" đã đổi lựa chọn sang ");
const QString kAddedOption = QStringLiteral(" đã thêm lựa chọn ");
const QString kAddOptionProcedure = QStringLiteral("poll_add_option");
const QString kAnonymous = QStringLiteral("anonymous");

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

QJsonObject pollMessageRow(const QString &groupId, const QString &userId, const QString &question)
{
    QJsonObject row;
    row.insert(kGroupId, groupId);
    row.insert(kSenderId, userId);
    row.insert(kContent, question);
    row.insert(kContentType, Message::kTypePoll);
    return row;
}

// Builds the stored options in their new order. With old options A, B and new ones B, C, the
// pairing gives B the old index 1, so its old entry is copied, while C has no old index (-1) and
// becomes a fresh option with trimmed text.
QJsonArray optionsJson(const QStringList &texts, const QList<PollOption> &old, const PollOptionPairing &pairing)
{
    QJsonArray out;
    for (qsizetype i = 0; i < texts.size(); ++i) {
        // An option that kept its text, wherever it moved, keeps who added it.
        const int from = pairing.oldIndexOfNew.value(i, -1);
        out.append(from >= 0 ? old[from].toJson() : PollOption(texts[i].trimmed()).toJson());
    }
    return out;
}

// The columns shared by creating and editing a poll. Without an end time an explicit null is
// written, because leaving the key out of an update would keep the earlier end time.
QJsonObject pollValues(const PollDraft &d, const QList<PollOption> &old)
{
    QJsonObject row;
    row.insert(kQuestion, d.question.trimmed());
    row.insert(kOptions, optionsJson(d.options, old, pairPollOptions(old, d.options)));
    row.insert(QStringLiteral("multiple_choice"), d.multipleChoice);
    row.insert(kAnonymous, d.anonymous);
    row.insert(QStringLiteral("allow_add_options"), d.allowAddOptions);
    row.insert(kExpiresAt, d.expiresAt ? QJsonValue(wireTimeText(*d.expiresAt)) : QJsonValue());
    return row;
}

QJsonObject newPollRow(const PollDraft &d, const QString &messageId, const QString &userId)
{
    // An empty old list makes each option a new one. The null end time is only needed to clear a
    // stored value, so an insert drops the key.
    QJsonObject row = pollValues(d, {});
    if (!d.expiresAt)
        row.remove(kExpiresAt);
    row.insert(kMessageId, messageId);
    row.insert(kCreatedBy, userId);
    return row;
}

QJsonObject oneValue(const QString &key, const QJsonValue &value)
{
    QJsonObject o;
    o.insert(key, value);
    return o;
}

// One row per chosen option, so a vote for options 1 and 3 becomes two rows with the same poll and
// user.
QJsonArray voteRows(const QString &pollId, const QString &userId, const QList<int> &indexes)
{
    QJsonArray rows;
    for (int i : indexes) {
        QJsonObject r;
        r.insert(kPollId, pollId);
        r.insert(kUserId, userId);
        r.insert(kOptionIndex, i);
        rows.append(r);
    }
    return rows;
}

// A notice is an ordinary message row of the system type, sent under the acting user's id. The
// link to the poll message is added only when its id is known.
QJsonObject noticeRow(const QString &groupId, const QString &userId, const QString &text, const QString &pollMessageId)
{
    QJsonObject row;
    row.insert(kGroupId, groupId);
    row.insert(kSenderId, userId);
    row.insert(kContent, text);
    row.insert(kContentType, Message::kTypeSystem);
    if (!pollMessageId.isEmpty())
        row.insert(kMetadata, oneValue(Message::kMetaPollMessageId, pollMessageId));
    return row;
}

QJsonObject addOptionParams(const QString &pollId, const QString &text)
{
    QJsonObject p;
    p.insert(QStringLiteral("p_poll_id"), pollId);
    p.insert(QStringLiteral("p_text"), text);
    return p;
}

// For options A, B, C and wanted indexes 0 and 2 the text ends in "A", "C". An index outside the
// list would give an empty quoted text, so the caller filters the indexes first.
QString voteNotice(const QString &name, bool changed, const QStringList &optionTexts, const QList<int> &wanted)
{
    QStringList parts;
    for (int i : wanted)
        parts.append(quoted(optionTexts.value(i)));
    return name + (changed ? kChangedTo : kVotedFor) + parts.join(QStringLiteral(", "));
}

QString optionNotice(const QString &name, const QString &text)
{
    return name + kAddedOption + quoted(text);
}

// The acting user's display name for a notice, "Ai đó" when blank or unreadable.
QCoro::Task<QString> actingName(QString userId)
{
    auto *client = supabaseClient();
    if (!client)
        co_return kSomeone;
    PostgrestQuery q = client->from(kProfiles);
    q.select(kDisplayName).eq(kId, userId).maybeSingle();
    const Result<supabase::PostgrestResponse> r = co_await q.execute();
    // A failed request, a missing profile and a blank name all end up as an empty string here, and
    // the fallback name covers the three together.
    const QString name = r ? r.value().data.toObject().value(kDisplayName).toString().trimmed() : QString();
    co_return name.isEmpty() ? kSomeone : name;
}

// Posts a notice line pointing at the poll; failures are ignored.
QCoro::Task<> postNotice(QString groupId, QString userId, QString text, QString pollMessageId)
{
    auto *client = supabaseClient();
    if (!client)
        co_return;
    PostgrestQuery q = client->from(kMessages);
    q.insert(noticeRow(groupId, userId, text, pollMessageId));
    co_await q.execute();
}

} // namespace

PollActions::PollActions(MessagesNotifier &list) : m_list(list) {}

PollActions::~PollActions() = default;

// Writes the message first, because the poll row needs its id. There is no pending copy as with
// the other sends; the method only reports whether both rows were stored. Blank questions and
// fewer than two options are refused before any request.
QCoro::Task<bool> PollActions::sendPoll(PollDraft draft)
{
    const QString me = m_list.userId();
    const QString question = draft.question.trimmed();
    auto *client = supabaseClient();
    if (me.isEmpty() || question.isEmpty() || draft.options.size() < 2 || !client)
        co_return false;
    if (m_list.blocksBotRootPost(std::nullopt)) {
        Q_EMIT m_list.snackRequested(kBotRootPostRefused);
        co_return false;
    }
    PostgrestQuery insertMessage = client->from(kMessages);
    // Only the id is read back, for use in the poll row.
    insertMessage.insert(pollMessageRow(m_list.groupId(), me, question)).select(kId).single();
    const Result<supabase::PostgrestResponse> m = co_await insertMessage.execute();
    if (!m)
        co_return false;
    const QString messageId = m.value().data.toObject().value(kId).toString();
    PostgrestQuery insertPoll = client->from(kPolls);
    insertPoll.insert(newPollRow(draft, messageId, me));
    const Result<supabase::PostgrestResponse> p = co_await insertPoll.execute();
    if (p)
        co_return true;
    // No poll message without its poll: take the message back before reporting the failure.
    PostgrestQuery undo = client->from(kMessages);
    // The same filters as any write to one's own message: this id, sent by this user. If the
    // removal fails as well, the message stays behind, so its id is logged.
    undo.remove().eq(kId, messageId).eq(kSenderId, me);
    const Result<supabase::PostgrestResponse> undone = co_await undo.execute();
    if (!undone)
        logLine(kPollLog, QStringLiteral("không xoá được tin nhắn bình chọn thiếu bình chọn ") + messageId + QStringLiteral(": ")
                              + undone.error().toString());
    co_return false;
}

// Only the creator may edit. The order is poll row, votes, then message text. A failure before the
// poll row is stored changes nothing and just returns false; a later one leaves a partly applied
// edit, so the providers are told to reload.
QCoro::Task<bool> PollActions::updatePoll(Poll poll, PollDraft draft)
{
    const QString me = m_list.userId();
    const QString question = draft.question.trimmed();
    auto *client = supabaseClient();
    if (me.isEmpty() || me != poll.createdBy() || question.isEmpty() || draft.options.size() < 2 || !client)
        co_return false;
    // Computed from the options as they were before the edit, since the stored votes still carry
    // those indexes.
    const PollOptionPairing pairing = pairPollOptions(poll.options(), draft.options);

    // The poll first: the votes follow only once the new options are stored.
    PostgrestQuery update = client->from(kPolls);
    // The creator filter repeats the check above on the backend. Reading the id back shows whether
    // a row changed; if none did, the votes must not be moved.
    update.update(pollValues(draft, poll.options())).eq(kId, poll.id()).eq(kCreatedBy, me).select(kId);
    const Result<supabase::PostgrestResponse> u = co_await update.execute();
    if (!u || rowsOf(u.value().data).isEmpty())
        co_return false;
    QCoro::Task<Result<void>> follow = followOptions(poll.id(), pairing);
    if (const Result<void> v = co_await follow; !v) {
        reloadStoredPoll(poll, v.error());
        co_return false;
    }
    // The chat message repeats the question as its content, so it is rewritten only when the
    // question really differs.
    if (question != poll.question()) {
        PostgrestQuery content = client->from(kMessages);
        content.update(oneValue(kContent, question)).eq(kId, poll.messageId()).eq(kSenderId, me);
        const Result<supabase::PostgrestResponse> c = co_await content.execute();
        if (!c) {
            reloadStoredPoll(poll, c.error());
            co_return false;
        }
    }
    co_return true;
}

// Moves votes to the new option indexes. Say A, B, C becomes C, A: votes for B (1) are deleted,
// then C has to go from 2 to 0 and A from 0 to 1. The first pass parks C at -1 and A at -2, the
// second brings them to 0 and 1.
QCoro::Task<Result<void>> PollActions::followOptions(QString pollId, PollOptionPairing pairing)
{
    auto *client = supabaseClient();
    if (!client)
        co_return noClient();
    const QList<int> dropped = pairing.droppedOld();
    // Dropped votes go first, because a moved option may take over the index of a dropped one and
    // would otherwise inherit its votes.
    if (!dropped.isEmpty()) {
        PostgrestQuery votes = client->from(kPollVotes);
        votes.remove().eq(kPollId, pollId).in(kOptionIndex, supabase::filterValues(dropped));
        const Result<supabase::PostgrestResponse> v = co_await votes.execute();
        if (!v)
            co_return v.error();
    }
    // Kept options that moved: first to a parking index no option uses (below 0), then to their place,
    // so that a swap never meets the (poll, voter, option) uniqueness half-way.
    const QList<std::pair<int, int>> moves = pairing.moves();
    for (int pass = 0; pass < 2; ++pass) {
        for (const auto &[from, to] : moves) {
            // The parking index is derived from the target, -(to + 1), so target 0 parks at -1 and
            // target 3 at -4. Targets differ, so parking places differ too, and the second pass
            // can find each group again without extra bookkeeping.
            const int source = pass == 0 ? from : -(to + 1);
            const int target = pass == 0 ? -(to + 1) : to;
            PostgrestQuery move = client->from(kPollVotes);
            move.update(oneValue(kOptionIndex, target)).eq(kPollId, pollId).eq(kOptionIndex, source);
            const Result<supabase::PostgrestResponse> m = co_await move.execute();
            // Stops at the first error, which may leave votes parked or only partly moved; the
            // caller reacts by reloading the poll and its votes.
            if (!m)
                co_return m.error();
        }
    }
    co_return Result<void>();
}

// Used when an edit stops after the new poll row was stored. Invalidating both providers discards
// their cached state, so poll and votes are fetched as the backend now has them.
void PollActions::reloadStoredPoll(const Poll &poll, const Error &error)
{
    logLine(kPollLog, QStringLiteral("sửa bình chọn dừng giữa chừng: ") + error.toString());
    if (ProviderContainer *container = m_list.ref().container()) {
        container->invalidate(pollByMessageIdProvider(poll.messageId()));
        container->invalidate(pollVotesProvider(poll.id()));
    }
}

// Deletes the poll's message through the chat's message actions, and so gets their immediate
// removal and their rollback on failure.
QCoro::Task<bool> PollActions::deletePoll(Poll poll)
{
    const QString me = m_list.userId();
    if (me.isEmpty() || me != poll.createdBy())
        co_return false;
    const Result<void> r = co_await m_list.actions().deleteMessage(poll.messageId());
    co_return r.ok();
}

// Takes the complete selection the user wants, not a change to it, and writes only the difference.
// With stored votes {0, 2} and a selection {2, 3} it deletes 0, inserts 3 and leaves 2 alone. A
// missing user, a poll that no longer exists and an unchanged selection count as success without a
// write.
QCoro::Task<Result<void>> PollActions::setMyPollVotes(QSet<int> optionIndexes, QString pollId)
{
    const QString me = m_list.userId();
    const QString groupId = m_list.groupId();
    auto *client = supabaseClient();
    if (me.isEmpty())
        co_return Result<void>();
    if (!client)
        co_return noClient();
    // Reads the poll afresh, so the end time, the option count and the anonymity used below are
    // the stored ones and not what the screen last showed.
    PostgrestQuery read = client->from(kPolls);
    read.select(kVoteReadSelect).eq(kId, pollId).maybeSingle();
    const Result<supabase::PostgrestResponse> pr = co_await read.execute();
    if (!pr)
        co_return pr.error();
    const QJsonObject poll = pr.value().data.toObject();
    if (poll.isEmpty())
        co_return Result<void>();
    if (const std::optional<QDateTime> end = parseWireTime(poll.value(kExpiresAt)); end && clock().now() > *end)
        co_return Result<void>(); // a closed poll takes no votes
    QStringList texts;
    for (const QJsonValue &v : poll.value(kOptions).toArray())
        texts.append(PollOption::fromJson(v).text());

    // The stored votes are read too, since the difference has to be taken against the backend. An
    // error here must stop the method: treating it as no votes would insert rows that already
    // exist.
    PostgrestQuery mine = client->from(kPollVotes);
    mine.select(kOptionIndex).eq(kPollId, pollId).eq(kUserId, me);
    const Result<supabase::PostgrestResponse> vr = co_await mine.execute();
    if (!vr)
        co_return vr.error();
    QSet<int> current;
    for (const QJsonValue &v : rowsOf(vr.value().data))
        if (const std::optional<qint64> i = json::optInt(v.toObject().value(kOptionIndex)))
            current.insert(int(*i));
    // Indexes outside the stored options are dropped without an error, for example 3 when the poll
    // has three options (0 to 2).
    QList<int> wanted;
    for (int i : optionIndexes)
        if (i >= 0 && i < texts.size())
            wanted.append(i);
    // A QSet has no defined order; sorting makes the notice name the options in the order of the
    // poll.
    std::sort(wanted.begin(), wanted.end());
    QList<int> toRemove;
    for (int i : current)
        if (!wanted.contains(i))
            toRemove.append(i);
    QList<int> toAdd;
    for (int i : wanted)
        if (!current.contains(i))
            toAdd.append(i);
    // Leaving here also avoids a notice for a selection that changed nothing.
    if (toRemove.isEmpty() && toAdd.isEmpty())
        co_return Result<void>();

    // Removals run before additions, and a failed removal returns before anything is inserted.
    if (!toRemove.isEmpty()) {
        PostgrestQuery del = client->from(kPollVotes);
        del.remove().eq(kPollId, pollId).eq(kUserId, me).in(kOptionIndex, supabase::filterValues(toRemove));
        const Result<supabase::PostgrestResponse> d = co_await del.execute();
        if (!d)
            co_return d.error();
    }
    if (!toAdd.isEmpty()) {
        PostgrestQuery add = client->from(kPollVotes);
        add.insert(voteRows(pollId, me, toAdd));
        const Result<supabase::PostgrestResponse> a = co_await add.execute();
        if (!a)
            co_return a.error();
    }
    if (wanted.isEmpty())
        co_return Result<void>(); // withdrawing every vote posts nothing
    // For an anonymous poll the name is not even looked up, so the notice text cannot reveal it.
    QString name = kAnonymousVoter;
    if (!poll.value(kAnonymous).toBool())
        name = co_await actingName(me);
    // The wording depends on whether there were votes before this call: going from {0} to {0, 1}
    // is announced as a change, a first vote as a vote. The notice's own result is not checked, as
    // the votes are already stored.
    co_await postNotice(groupId, me, voteNotice(name, !current.isEmpty(), texts, wanted),
                        poll.value(kMessageId).toString());
    co_return Result<void>();
}

// Returns nothing on success and otherwise the text for the reason. The option is added by a
// backend procedure instead of rewriting the option list from here, so this method needs no copy
// of the current options.
QCoro::Task<std::optional<QString>> PollActions::addPollOption(QString pollId, QString text)
{
    const QString me = m_list.userId();
    const QString groupId = m_list.groupId();
    const QString trimmed = text.trimmed();
    if (me.isEmpty() || trimmed.isEmpty())
        co_return kOptionBlank;
    auto *client = supabaseClient();
    if (!client)
        co_return kOptionRefused;
    PostgrestQuery add = client->rpc(kAddOptionProcedure, addOptionParams(pollId, trimmed));
    const Result<supabase::PostgrestResponse> r = co_await add.execute();
    if (!r)
        co_return kOptionRefused;
    PostgrestQuery read = client->from(kPolls);
    read.select(kMessageId).eq(kId, pollId).maybeSingle();
    const Result<supabase::PostgrestResponse> p = co_await read.execute();
    // From here on the option is stored, so a failed read no longer counts as a failure; the
    // notice is then posted without its link to the poll.
    const QString pollMessageId = p ? p.value().data.toObject().value(kMessageId).toString() : QString();
    const QString name = co_await actingName(me);
    co_await postNotice(groupId, me, optionNotice(name, trimmed), pollMessageId);
    co_return std::nullopt;
}

} // namespace kv
