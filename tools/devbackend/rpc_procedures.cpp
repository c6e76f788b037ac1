/*
 * Carries out named remote procedures by reading and writing the table store. The constructor
 * registers the bodies under their names together with their parameters, and find hands out the
 * entry for a name. A body gets the caller, the arguments and a result to fill; it returns nothing
 * on success and an error otherwise, and leaves its answer in value or in rows. A body that
 * restricts its caller does so itself, before its first write, since the store calls made here do
 * not carry the caller. The procedures that read messages share the helpers that filter, date and
 * sort rows.
 */
#include "rpc_procedures.h"

#include "column_values.h"
#include "gotrue_handler.h"
#include "iso_time.h"
#include "table_store.h"

#include <QJsonArray>

#include <algorithm>

namespace kv::devbackend {

namespace {

const QString kId = QStringLiteral("id");

// Scans the whole table at every call and returns copies in the store's order, so callers can sort
// and cut the list without changing what is stored.
QList<QJsonObject> where(const TableStore &store, const QString &table,
                         const std::function<bool(const QJsonObject &)> &pred)
{
    QList<QJsonObject> out;
    for (const auto &row : store.rows(table))
        if (pred(row))
            out << row;
    return out;
}

// Text that does not parse becomes the smallest qint64. Such a row therefore sorts last in
// newestFirst, is never later than a read mark, and as a poll's expiry counts as long past.
qint64 micros(const QJsonValue &v)
{
    return parseTimestamp(v.toString()).value_or(std::numeric_limits<qint64>::min());
}

// A message without a hidden_for list reads as an empty array and so is visible to everyone.
bool hiddenFor(const QJsonObject &message, const QString &uid)
{
    return message.value(QStringLiteral("hidden_for")).toArray().contains(uid);
}

// An unknown user gives an empty string rather than null, so a preview can still name a sender
// whose profile is not found.
QString displayName(const TableStore &store, const QJsonValue &userId)
{
    const QJsonObject *p = store.find(QStringLiteral("profiles"), QJsonObject{{kId, userId}});
    return p ? p->value(QStringLiteral("display_name")).toString() : QString();
}

// Sorts pairs of time and index and then copies the rows in that order, so the sort moves small
// keys instead of JSON objects. Being stable, it leaves rows of equal time in their incoming
// order: times 5, 9, 5 at indexes 0, 1, 2 come out as indexes 1, 0, 2.
QList<QJsonObject> newestFirst(QList<QJsonObject> rows)
{
    // Each time is read once, not at every comparison: a channel holds thousands of posts.
    QList<std::pair<qint64, qsizetype>> keys;
    keys.reserve(rows.size());
    for (qsizetype i = 0; i < rows.size(); ++i)
        keys.append({micros(rows.at(i).value(QStringLiteral("created_at"))), i});
    std::stable_sort(keys.begin(), keys.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
    QList<QJsonObject> out;
    out.reserve(rows.size());
    for (const auto &k : keys)
        out.append(rows.at(k.second));
    return out;
}

// Compares trimmed and lower-cased, so " AB " finds the username "ab". An empty or unknown name is
// no error: the call succeeds and the value stays null, which callers must tell apart from a found
// address.
MaybeError emailForUsername(RpcContext &ctx, const QJsonObject &args, RpcResult &out)
{
    const QString username = args.value(QStringLiteral("p_username")).toString().trimmed().toLower();
    for (const auto &p : ctx.store.rows(QStringLiteral("profiles")))
        if (!username.isEmpty() && p.value(QStringLiteral("username")).toString().toLower() == username) {
            out.value = p.value(QStringLiteral("email"));
            return std::nullopt;
        }
    return std::nullopt;
}

MaybeError touchLastSeen(RpcContext &ctx, const QJsonObject &, RpcResult &)
{
    return ctx.store.update(QStringLiteral("profiles"), QJsonObject{{kId, ctx.caller.uid}},
                            QJsonObject{{QStringLiteral("last_seen_at"), nowTimestamp()}});
}

// Succeeds with a null value. The two reminder procedures are registered with it, so clients can
// call them without getting an error, and nothing is written.
MaybeError noOp(RpcContext &, const QJsonObject &, RpcResult &)
{
    return std::nullopt;
}

// Reports its outcome as an object with a code ("ok", "not_admin", "self", "not_found") and not as
// an error; only a failed store write comes back as one. Clients therefore have to read the code
// even when the call succeeds.
MaybeError adminSetUserLocked(RpcContext &ctx, const QJsonObject &args, RpcResult &out)
{
    const QString target = args.value(QStringLiteral("p_user_id")).toString();
    auto answer = [&](const char *code) {
        out.value = QJsonObject{{QStringLiteral("code"), QString::fromLatin1(code)}};
        return std::nullopt;
    };
    // The administrator check comes first, so other callers get the same answer whether or not the
    // target exists.
    if (!ctx.store.isAdmin(ctx.caller.uid))
        return answer("not_admin");
    // Administrators cannot change their own status, which keeps them from locking themselves out.
    if (target == ctx.caller.uid)
        return answer("self");
    if (!ctx.store.find(QStringLiteral("profiles"), QJsonObject{{kId, target}}))
        return answer("not_found");
    // Only a JSON true locks. A false, a null or a value of another type reads as false and sets
    // the status to "active".
    const bool locked = args.value(QStringLiteral("p_locked")).toBool();
    if (auto err = ctx.store.update(QStringLiteral("profiles"), QJsonObject{{kId, target}},
                                    QJsonObject{{QStringLiteral("status"), locked ? QStringLiteral("disabled") : QStringLiteral("active")},
                                                {QStringLiteral("updated_at"), nowTimestamp()}}))
        return err;
    return answer("ok");
}

// Every account's last sign-in, for the HR admin page: administrators only.
MaybeError adminLastSignIn(RpcContext &ctx, const QJsonObject &, RpcResult &out)
{
    if (!ctx.store.isAdmin(ctx.caller.uid))
        return procedureRefusal(QStringLiteral("only administrators can read sign-in times"));
    const QHash<QString, QString> times = ctx.auth.lastSignIns();
    QStringList ids = times.keys();
    // The keys of a QHash come in no fixed order; sorting the ids makes the answer the same from
    // call to call.
    ids.sort();
    QJsonArray rows;
    for (const QString &id : ids)
        rows.append(QJsonObject{{QStringLiteral("user_id"), id}, {QStringLiteral("last_sign_in_at"), times.value(id)}});
    out.value = rows;
    return std::nullopt;
}

MaybeError adminDeleteUser(RpcContext &ctx, const QJsonObject &args, RpcResult &)
{
    if (!ctx.store.isAdmin(ctx.caller.uid))
        return procedureRefusal(QStringLiteral("only administrators can delete accounts"));
    const QString target = args.value(QStringLiteral("p_user_id")).toString();
    // Looked up first so that an unknown id gets an error of its own instead of going on to the
    // removal.
    if (!ctx.store.find(QStringLiteral("profiles"), QJsonObject{{kId, target}}))
        return procedureError(QStringLiteral("user not found"));
    return deleteAccount(ctx.store, ctx.auth, target);
}

// Builds one row for each membership of the caller: the newest visible message, the opening
// message for groups of type "topic", the unread count and who has seen the caller's last message.
// The columns are declared in groupPreviewColumns, and the two must change together. Every
// membership scans all messages again, so the cost grows with groups times messages.
MaybeError getGroupsPreview(RpcContext &ctx, const QJsonObject &, RpcResult &out)
{
    const QString uid = ctx.caller.uid;
    const auto memberships = where(ctx.store, QStringLiteral("group_members"), [&](const QJsonObject &m) {
        return m.value(QStringLiteral("user_id")).toString() == uid;
    });
    for (const auto &m : memberships) {
        const QJsonValue gid = m.value(QStringLiteral("group_id"));
        const QJsonObject *group = ctx.store.find(QStringLiteral("groups"), QJsonObject{{kId, gid}});
        // Messages the caller has hidden are dropped here, before anything is derived, so they
        // count neither as the last message nor as the topic nor as unread. The code below relies
        // on the newest-first order.
        const auto messages = newestFirst(where(ctx.store, QStringLiteral("messages"), [&](const QJsonObject &msg) {
            return msg.value(QStringLiteral("group_id")) == gid && !hiddenFor(msg, uid);
        }));
        QJsonObject p{{QStringLiteral("group_id"), gid}};
        const QStringList lastKeys{QStringLiteral("last_message_content"), QStringLiteral("last_message_content_type"),
                                   QStringLiteral("last_message_at"), QStringLiteral("last_message_sender"),
                                   QStringLiteral("last_message_sender_id"), QStringLiteral("last_message_recalled"),
                                   QStringLiteral("last_message_metadata"), QStringLiteral("topic_id"),
                                   QStringLiteral("topic_content"), QStringLiteral("topic_content_type"),
                                   QStringLiteral("topic_sender"), QStringLiteral("topic_sender_id"),
                                   QStringLiteral("topic_recalled"), QStringLiteral("topic_metadata")};
        // Nulls go in first so that a group without messages, or one that is not a topic, still
        // answers with all of its columns.
        for (const auto &k : lastKeys)
            p.insert(k, QJsonValue::Null);
        QJsonArray seenBy;
        if (!messages.isEmpty()) {
            const QJsonObject &last = messages.first();
            p.insert(QStringLiteral("last_message_content"), last.value(QStringLiteral("content")));
            p.insert(QStringLiteral("last_message_content_type"), last.value(QStringLiteral("content_type")));
            p.insert(QStringLiteral("last_message_at"), last.value(QStringLiteral("created_at")));
            p.insert(QStringLiteral("last_message_sender"), displayName(ctx.store, last.value(QStringLiteral("sender_id"))));
            p.insert(QStringLiteral("last_message_sender_id"), last.value(QStringLiteral("sender_id")));
            p.insert(QStringLiteral("last_message_recalled"), last.value(QStringLiteral("recalled")));
            p.insert(QStringLiteral("last_message_metadata"), last.value(QStringLiteral("metadata")));
            // Readers are listed only when the caller wrote the last message; otherwise seen_by
            // stays empty. A member counts as soon as the read mark reaches the message's time:
            // for a message at 10:00, marks of 10:00 and 10:05 count, and 09:59 or no mark does
            // not.
            if (last.value(QStringLiteral("sender_id")).toString() == uid) {
                const qint64 at = micros(last.value(QStringLiteral("created_at")));
                for (const auto &other : ctx.store.rows(QStringLiteral("group_members")))
                    if (other.value(QStringLiteral("group_id")) == gid && other.value(QStringLiteral("user_id")).toString() != uid
                        && !other.value(QStringLiteral("last_read_at")).isNull()
                        && micros(other.value(QStringLiteral("last_read_at"))) >= at)
                        seenBy.append(other.value(QStringLiteral("user_id")));
            }
        }
        // A membership whose group is not found still gets its row, only without the topic part,
        // hence the null check.
        if (group && group->value(QStringLiteral("type")).toString() == QLatin1String("topic")) {
            for (const auto &msg : messages) {
                // Replies are skipped, and the list runs newest first, so the loop stops at the
                // newest message that starts a thread, which need not be the last message.
                if (!msg.value(QStringLiteral("reply_to")).isNull())
                    continue;
                p.insert(QStringLiteral("topic_id"), msg.value(kId));
                p.insert(QStringLiteral("topic_content"), msg.value(QStringLiteral("content")));
                p.insert(QStringLiteral("topic_content_type"), msg.value(QStringLiteral("content_type")));
                p.insert(QStringLiteral("topic_sender"), displayName(ctx.store, msg.value(QStringLiteral("sender_id"))));
                p.insert(QStringLiteral("topic_sender_id"), msg.value(QStringLiteral("sender_id")));
                p.insert(QStringLiteral("topic_recalled"), msg.value(QStringLiteral("recalled")));
                p.insert(QStringLiteral("topic_metadata"), msg.value(QStringLiteral("metadata")));
                break;
            }
        }
        const QJsonValue lastRead = m.value(QStringLiteral("last_read_at"));
        // The 0 is only a placeholder: the count below tests for a null mark first and then takes
        // in every message of other people. With a mark of 10:00, messages from others at 09:59,
        // 10:00 and 10:01 give an unread count of 1. An equal time is read, which agrees with the
        // test for seen_by above.
        const qint64 lastReadAt = lastRead.isNull() ? 0 : micros(lastRead);
        qint64 unread = 0;
        for (const auto &msg : messages)
            if (msg.value(QStringLiteral("sender_id")).toString() != uid
                && (lastRead.isNull() || micros(msg.value(QStringLiteral("created_at"))) > lastReadAt))
                ++unread;
        p.insert(QStringLiteral("unread_count"), double(unread));
        p.insert(QStringLiteral("seen_by"), seenBy);
        out.rows << p;
    }
    return std::nullopt;
}

// The row get_groups_preview answers, one per group of the caller.
QList<ColumnDef> groupPreviewColumns()
{
    // The names have to equal the keys that getGroupsPreview inserts. This list is registered as
    // the procedure's returns, by which its rows are selected, filtered and ordered, so a new key
    // in the row needs an entry here too.
    const QList<QPair<const char *, const char *>> columns{
        {"group_id", "uuid"},           {"last_message_content", "text"},      {"last_message_content_type", "text"},
        {"last_message_at", "timestamptz"}, {"last_message_sender", "text"},   {"last_message_sender_id", "uuid"},
        {"last_message_recalled", "bool"}, {"last_message_metadata", "jsonb"}, {"topic_id", "uuid"},
        {"topic_content", "text"},      {"topic_content_type", "text"},        {"topic_sender", "text"},
        {"topic_sender_id", "uuid"},    {"topic_recalled", "bool"},            {"topic_metadata", "jsonb"},
        {"unread_count", "bigint"},     {"seen_by", "uuid[]"},
    };
    QList<ColumnDef> out;
    for (const auto &[name, type] : columns) {
        ColumnDef c;
        c.name = QString::fromLatin1(name);
        c.type = QString::fromLatin1(type);
        out << c;
    }
    return out;
}

// Moves the caller's own read mark to now, which lowers the unread count and can add the caller to
// another member's seen_by in getGroupsPreview. Someone who is not a member gets a plain success
// and nothing is written.
MaybeError markGroupRead(RpcContext &ctx, const QJsonObject &args, RpcResult &)
{
    const QJsonObject key{{QStringLiteral("group_id"), args.value(QStringLiteral("p_group_id"))},
                          {QStringLiteral("user_id"), ctx.caller.uid}};
    if (!ctx.store.find(QStringLiteral("group_members"), key))
        return std::nullopt;
    return ctx.store.update(QStringLiteral("group_members"), key,
                            QJsonObject{{QStringLiteral("last_read_at"), nowTimestamp()}});
}

// Adds the user to the message's hidden_for list; the message itself stays for the others. Hiding
// is repeatable: a message that is gone, or one already hidden for the user, answers with success
// and no write.
MaybeError hideMessageForUser(RpcContext &ctx, const QJsonObject &args, RpcResult &)
{
    const QString user = args.value(QStringLiteral("p_user_id")).toString();
    // Administrators may hide a message for somebody else, but the membership check below still
    // applies to them.
    if (user != ctx.caller.uid && !ctx.store.isAdmin(ctx.caller.uid))
        return procedureRefusal(QStringLiteral("a message can only be hidden for yourself"));
    const QJsonObject key{{kId, args.value(QStringLiteral("p_message_id"))}};
    const QJsonObject *message = ctx.store.find(QStringLiteral("messages"), key);
    if (!message)
        return std::nullopt;
    // It is the caller's membership that is tested, not that of p_user_id. An administrator
    // outside the chat is therefore refused as well, unless the call comes from the service role.
    if (!ctx.caller.isService() && !ctx.store.isMember(message->value(QStringLiteral("group_id")), ctx.caller.uid))
        return procedureRefusal(QStringLiteral("only messages of your own chats can be hidden"));
    // The array is a copy, so the stored row changes only through the update, which replaces the
    // whole list.
    QJsonArray hidden = message->value(QStringLiteral("hidden_for")).toArray();
    if (hidden.contains(user))
        return std::nullopt;
    hidden.append(user);
    return ctx.store.update(QStringLiteral("messages"), key, QJsonObject{{QStringLiteral("hidden_for"), hidden}});
}

// Runs its checks in order and reports the first that fails: the poll exists, the caller belongs
// to the chat, the poll is open, options may be added, the text is usable. Only then is the
// options array written back as a whole.
MaybeError pollAddOption(RpcContext &ctx, const QJsonObject &args, RpcResult &)
{
    const QJsonObject key{{kId, args.value(QStringLiteral("p_poll_id"))}};
    const QJsonObject *poll = ctx.store.find(QStringLiteral("polls"), key);
    if (!poll)
        return procedureError(QStringLiteral("poll not found"));
    // Only someone in the chat of the poll's message adds to it.
    const QJsonValue group = ctx.store.follow(*ctx.store.table(QStringLiteral("polls")), *poll, QStringLiteral("message_id.group_id"));
    if (!ctx.caller.isService() && !ctx.store.isMember(group, ctx.caller.uid))
        return procedureRefusal(QStringLiteral("only members of the chat can add options to its polls"));
    // A null expiry means the poll never closes by time.
    const QJsonValue expires = poll->value(QStringLiteral("expires_at"));
    if (!expires.isNull() && micros(expires) < nowMicros())
        return procedureError(QStringLiteral("poll is closed"));
    // A poll without the flag accepts new options; only an explicit false forbids them.
    if (!poll->value(QStringLiteral("allow_add_options")).toBool(true))
        return procedureError(QStringLiteral("adding options is not allowed"));
    const QString text = args.value(QStringLiteral("p_text")).toString().trimmed();
    if (text.isEmpty())
        return procedureError(QStringLiteral("option text is empty"));
    QJsonArray options = poll->value(QStringLiteral("options")).toArray();
    // Tested before the append, so a poll with 11 options takes one more and a poll with 12 takes
    // none.
    if (options.size() >= 12)
        return procedureError(QStringLiteral("a poll has at most 12 options"));
    for (const auto &o : options) {
        // Options are stored either as plain strings or as objects with a text, and both forms
        // have to be compared. Spaces at the ends and letter case are ignored, so "Tea " blocks
        // "tea".
        const QString existing = o.isString() ? o.toString() : o.toObject().value(QStringLiteral("text")).toString();
        if (existing.trimmed().compare(text, Qt::CaseInsensitive) == 0)
            return procedureError(QStringLiteral("duplicate option"));
    }
    // New options use the object form, which records who added them.
    options.append(QJsonObject{{QStringLiteral("text"), text}, {QStringLiteral("by"), ctx.caller.uid}});
    return ctx.store.update(QStringLiteral("polls"), key, QJsonObject{{QStringLiteral("options"), options}});
}

// Finds text in the messages of the caller's groups, ignoring case and leaving out recalled
// messages, newest first. The query is matched as a plain substring, so wildcard characters in it
// stand for themselves.
MaybeError searchMessages(RpcContext &ctx, const QJsonObject &args, RpcResult &out)
{
    const QString q = args.value(QStringLiteral("q")).toString().trimmed();
    const QJsonValue inGroup = args.value(QStringLiteral("in_group"));
    // A limit that is missing or not a number becomes 50. A negative one switches the cut below
    // off.
    const int limit = args.value(QStringLiteral("limit_n")).isDouble() ? args.value(QStringLiteral("limit_n")).toInt() : 50;
    // Set before the early return, so an empty query answers with no rows of messages instead of a
    // null value.
    out.table = QStringLiteral("messages");
    if (q.isEmpty())
        return std::nullopt;
    const QString uid = ctx.caller.uid;
    out.rows = newestFirst(where(ctx.store, QStringLiteral("messages"), [&](const QJsonObject &m) {
        const QJsonValue gid = m.value(QStringLiteral("group_id"));
        // Null and undefined are different values in Qt's JSON classes: a client may send in_group
        // as null or leave it out, and both mean all of the caller's groups.
        if (!inGroup.isNull() && !inGroup.isUndefined() && gid != inGroup)
            return false;
        return ctx.store.isMember(gid, uid) && !m.value(QStringLiteral("recalled")).toBool()
               && m.value(QStringLiteral("content")).toString().contains(q, Qt::CaseInsensitive);
    }));
    // Cut only after sorting, so the newest matches are the ones that remain.
    if (limit >= 0 && out.rows.size() > limit)
        out.rows = out.rows.mid(0, limit);
    return std::nullopt;
}

} // namespace

PgError procedureError(const QString &message, const QString &code)
{
    return PgError::make(400, code, message);
}

// Status 403 sets a refusal of the caller apart from the 400 of a procedure that failed on its
// data.
PgError procedureRefusal(const QString &message)
{
    return PgError::make(403, QStringLiteral("42501"), message);
}

MaybeError deleteAccount(TableStore &store, GoTrueHandler &auth, const QString &userId)
{
    // The profile goes first because its removal is the step that can be turned down. The other
    // order could leave a profile whose owner can no longer sign in.
    if (auto err = store.remove(QStringLiteral("profiles"), QJsonObject{{kId, userId}}))
        return err;
    auth.removeUser(userId);
    return std::nullopt;
}

// Fills the map once; nothing in this class changes it later. In the table here only
// email_for_username is open to the anon role. The flags and parameter lists are just stored with
// the entry, and the bodies do not test them, so whoever makes the call must apply them before
// running a body.
RpcProcedures::RpcProcedures()
{
    // name → parameters, optional ones, open to the anon role, body
    m_procedures = {
        {QStringLiteral("email_for_username"), {{QStringLiteral("p_username")}, {}, true, emailForUsername}},
        {QStringLiteral("touch_last_seen"), {{}, {}, false, touchLastSeen}},
        {QStringLiteral("run_deadline_reminders"), {{}, {}, false, noOp}},
        {QStringLiteral("run_event_reminders"), {{}, {}, false, noOp}},
        {QStringLiteral("admin_set_user_locked"), {{QStringLiteral("p_user_id"), QStringLiteral("p_locked")}, {}, false, adminSetUserLocked}},
        {QStringLiteral("admin_delete_user"), {{QStringLiteral("p_user_id")}, {}, false, adminDeleteUser}},
        {QStringLiteral("admin_last_sign_in"), {{}, {}, false, adminLastSignIn}},
        {QStringLiteral("get_groups_preview"), {{}, {}, false, getGroupsPreview, groupPreviewColumns()}},
        {QStringLiteral("mark_group_read"), {{QStringLiteral("p_group_id")}, {}, false, markGroupRead}},
        {QStringLiteral("hide_message_for_user"), {{QStringLiteral("p_message_id"), QStringLiteral("p_user_id")}, {}, false, hideMessageForUser}},
        {QStringLiteral("poll_add_option"), {{QStringLiteral("p_poll_id"), QStringLiteral("p_text")}, {}, false, pollAddOption}},
        {QStringLiteral("search_messages"),
         {{QStringLiteral("q"), QStringLiteral("in_group"), QStringLiteral("limit_n")},
          {QStringLiteral("in_group"), QStringLiteral("limit_n")}, false, searchMessages}},
    };
    // These all write into the same map, which holds one entry per name, so their order can decide
    // which body a shared name ends up with.
    addGroupProcedures(m_procedures);
    addGroupInfoProcedures(m_procedures);
    addWorkflowCardProcedures(m_procedures);
    addTaskProcedures(m_procedures);
    addCalendarProcedures(m_procedures);
    addTaskDeadlineProcedures(m_procedures);
    addLeaveProcedures(m_procedures);
    addDutyProcedures(m_procedures);
}

// Returns null for an unknown name. The pointer leads into the map and is valid only as long as
// this object lives.
const Procedure *RpcProcedures::find(const QString &name) const
{
    const auto it = m_procedures.constFind(name);
    return it == m_procedures.cend() ? nullptr : &*it;
}

} // namespace kv::devbackend
