/*
 * Creates groups and direct chats, adds people to them, and posts or changes card messages. The
 * three procedures registered by addGroupProcedures check the caller and the arguments, then write
 * through newGroup and addMember, which insert the group row and the member rows. directChat is
 * the shared way to a two-person chat: create_dm_group and postDirectCard both go through it, so a
 * pair that already has a chat gets that one again. Membership rows are the common ground, since
 * roleIn reads them both to decide what a caller may do and to tell who is already in a group.
 */
#include "rpc_procedures.h"

#include "table_store.h"

#include <QJsonArray>
#include <QSet>

namespace kv::devbackend {

namespace {

const QString kGroups = QStringLiteral("groups");
const QString kMembers = QStringLiteral("group_members");

// A number, null, list or missing value becomes empty text, so the callers' tests for empty or
// unknown values catch wrong types as well.
QString text(const QJsonValue &v)
{
    return v.isString() ? v.toString().trimmed() : QString();
}

// The caller's role in a group ("admin", "member", ...), or empty when they are not in it.
QString roleIn(const TableStore &store, const QJsonValue &groupId, const QString &uid)
{
    const QJsonObject *row = store.find(kMembers, QJsonObject{{QStringLiteral("group_id"), groupId},
                                                              {QStringLiteral("user_id"), uid}});
    // A row without a role counts as "member", because empty text is the sign for "not in the
    // group" and must not come from a row that exists.
    return row ? row->value(QStringLiteral("role")).toString(QStringLiteral("member")) : QString();
}

// Inserts without looking for an existing row, so callers rule out duplicates first: createGroup
// with its set, addMemberToGroup with roleIn.
MaybeError addMember(TableStore &store, const QJsonValue &groupId, const QString &userId, const QString &role)
{
    return store.insert(kMembers, QJsonObject{{QStringLiteral("group_id"), groupId},
                                              {QStringLiteral("user_id"), userId},
                                              {QStringLiteral("role"), role}});
}

// A new group made by the caller, who becomes its admin.
MaybeError newGroup(TableStore &store, const QString &creator, QJsonObject values, QString *id)
{
    // Replaces any created_by already in values, so the recorded creator and the first admin are
    // the same person.
    values.insert(QStringLiteral("created_by"), creator);
    QJsonObject group;
    // The group goes in first because the member row needs its id, which is read from the row the
    // insert hands back.
    if (auto err = store.insert(kGroups, values, &group))
        return err;
    *id = group.value(QStringLiteral("id")).toString();
    return addMember(store, *id, creator, QStringLiteral("admin"));
}

// create_group(p_name, p_type, p_description, p_member_ids): an ordinary group by anyone, a topic or
// notification channel by an administrator; the creator and the listed people become its members.
MaybeError createGroup(RpcContext &ctx, const QJsonObject &args, RpcResult &out)
{
    if (!ctx.caller.isUser())
        return procedureRefusal(QStringLiteral("only a signed-in user creates groups"));
    const QString name = text(args.value(QStringLiteral("p_name")));
    const QString type = text(args.value(QStringLiteral("p_type")));
    const QString description = text(args.value(QStringLiteral("p_description")));
    // The checks from here to p_member_ids all run before the first insert, so a refused call
    // leaves no half-made group.
    if (name.isEmpty())
        return procedureError(QStringLiteral("a group needs a name"), QStringLiteral("22023"));
    // "dm" is refused along with unknown types; direct chats come from directChat, which looks for
    // an existing one first. The comparison is exact, so "Normal" is unknown too.
    if (type != QLatin1String("normal") && type != QLatin1String("topic") && type != QLatin1String("bot"))
        return procedureError(QStringLiteral("unknown group type \"%1\"").arg(type), QStringLiteral("22023"));
    if (type != QLatin1String("normal") && !ctx.store.isAdmin(ctx.caller.uid))
        return procedureRefusal(QStringLiteral("only administrators create topic and notification channels"));
    const QJsonValue ids = args.value(QStringLiteral("p_member_ids"));
    // Null or missing means nobody besides the creator. A single id sent as plain text has to be
    // refused here, because toArray() below would turn it into an empty list and drop the person
    // silently.
    if (!ids.isArray() && !ids.isNull() && !ids.isUndefined())
        return procedureError(QStringLiteral("p_member_ids must be a list of user ids"), QStringLiteral("22023"));

    QString id;
    if (auto err = newGroup(ctx.store, ctx.caller.uid,
                            QJsonObject{{QStringLiteral("name"), name},
                                        {QStringLiteral("type"), type},
                                        {QStringLiteral("description"), description.isEmpty() ? QJsonValue() : QJsonValue(description)}},
                            &id))
        return err;
    // The caller is in the set from the start because newGroup has already added them as admin.
    // For caller u1 and the list ["u1", " u2 ", "u2", 7], u2 alone is added, once: u1 is in the
    // set, the second u2 is a repeat and 7 becomes empty text.
    QSet<QString> added{ctx.caller.uid};
    for (const auto &v : ids.toArray()) {
        const QString member = text(v);
        if (member.isEmpty() || added.contains(member))
            continue;
        added.insert(member);
        if (auto err = addMember(ctx.store, id, member, QStringLiteral("member")))
            return err;
    }
    out.value = id;
    return std::nullopt;
}

// create_dm_group(target_user_id): the direct chat of the caller and that person, made when there is none.
MaybeError createDmGroup(RpcContext &ctx, const QJsonObject &args, RpcResult &out)
{
    if (!ctx.caller.isUser())
        return procedureRefusal(QStringLiteral("only a signed-in user opens direct chats"));
    const QString target = text(args.value(QStringLiteral("target_user_id")));
    // Must come before directChat: with the same id on both sides, its search would accept any
    // direct chat the caller is in, whoever the other person is.
    if (target == ctx.caller.uid)
        return procedureError(QStringLiteral("a direct chat needs another person"), QStringLiteral("22023"));
    // directChat does not check that the other person exists, so this must happen before it can
    // create a chat.
    if (!ctx.store.find(QStringLiteral("profiles"), QJsonObject{{QStringLiteral("id"), target}}))
        return procedureError(QStringLiteral("user not found"), QStringLiteral("P0002"));
    QString id;
    if (auto err = directChat(ctx.store, ctx.caller.uid, target, &id))
        return err;
    out.value = id;
    return std::nullopt;
}

// add_member_to_group(p_group_id, p_user_id, p_role): a member adds people as members, a group admin also
// as admins, an administrator anyone to any group; never to a direct chat. Someone already in the group
// stays as they are.
MaybeError addMemberToGroup(RpcContext &ctx, const QJsonObject &args, RpcResult &)
{
    const QJsonValue groupId = args.value(QStringLiteral("p_group_id"));
    const QString user = text(args.value(QStringLiteral("p_user_id")));
    const QString role = text(args.value(QStringLiteral("p_role")));
    const QJsonObject *group = groupId.isString() ? ctx.store.find(kGroups, QJsonObject{{QStringLiteral("id"), groupId}}) : nullptr;
    if (!group)
        return procedureError(QStringLiteral("group not found"), QStringLiteral("P0002"));
    if (group->value(QStringLiteral("type")).toString() == QLatin1String("dm"))
        return procedureRefusal(QStringLiteral("nobody is added to a direct chat"));
    if (role != QLatin1String("member") && role != QLatin1String("admin"))
        return procedureError(QStringLiteral("unknown member role \"%1\"").arg(role), QStringLiteral("22023"));
    // The service role and administrators skip the membership rules, but the direct-chat and role
    // checks above bind them too.
    if (!ctx.caller.isService() && !ctx.store.isAdmin(ctx.caller.uid)) {
        const QString mine = roleIn(ctx.store, groupId, ctx.caller.uid);
        if (mine.isEmpty())
            return procedureRefusal(QStringLiteral("only members of a group add people to it"));
        if (role == QLatin1String("admin") && mine != QLatin1String("admin"))
            return procedureRefusal(QStringLiteral("only group admins add admins"));
    }
    // Succeeds without writing, so this call does not promote: asking for "admin" for someone who
    // is a "member" leaves them a "member".
    if (!roleIn(ctx.store, groupId, user).isEmpty())
        return std::nullopt;
    return addMember(ctx.store, groupId, user, role);
}

} // namespace

// Looks through the member rows of one person for a "dm" group that also holds the other, and
// makes one when none is found. Who opened the chat does not matter: after a call for A and B, a
// call for B and A reaches the same group through B's row. If there are several, the first in row
// order wins. The two ids must differ.
MaybeError directChat(TableStore &store, const QString &me, const QString &other, QString *groupId)
{
    for (const auto &m : store.rows(kMembers)) {
        if (m.value(QStringLiteral("user_id")).toString() != me)
            continue;
        const QJsonValue gid = m.value(QStringLiteral("group_id"));
        // A member row whose group cannot be found is passed over, hence the null test.
        const QJsonObject *group = store.find(kGroups, QJsonObject{{QStringLiteral("id"), gid}});
        if (group && group->value(QStringLiteral("type")).toString() == QLatin1String("dm")
            && !roleIn(store, gid, other).isEmpty()) {
            *groupId = gid.toString();
            return std::nullopt;
        }
    }
    // The inserts wait until the loop is over, so the member rows are not changed while being
    // walked. The one who opens the chat becomes its admin, the other a member.
    if (auto err = newGroup(store, me, QJsonObject{{QStringLiteral("type"), QStringLiteral("dm")}}, groupId))
        return err;
    return addMember(store, *groupId, other, QStringLiteral("member"));
}

// Posts a message from one person to another in their direct chat, opening the chat first if
// needed. A failure there is returned before any message is inserted; otherwise the inserted row
// goes to stored.
MaybeError postDirectCard(TableStore &store, const QString &from, const QString &to, const QString &content,
                          const QJsonObject &metadata, QJsonObject *stored)
{
    QString groupId;
    if (auto err = directChat(store, from, to, &groupId))
        return err;
    return store.insert(QStringLiteral("messages"),
                        QJsonObject{{QStringLiteral("group_id"), groupId},
                                    {QStringLiteral("sender_id"), from},
                                    {QStringLiteral("content"), content},
                                    {QStringLiteral("content_type"), QStringLiteral("text")},
                                    {QStringLiteral("metadata"), metadata}},
                        stored);
}

// Merges patch into a message's metadata. An id that is not text or matches no message counts as
// success, so callers cannot tell from the result whether anything changed.
MaybeError patchCardMetadata(TableStore &store, const QJsonValue &messageId, const QJsonObject &patch)
{
    const QJsonObject *card = messageId.isString() ? store.find(QStringLiteral("messages"), QJsonObject{{QStringLiteral("id"), messageId}})
                                                   : nullptr;
    if (!card)
        return std::nullopt;
    // Works on a copy and writes the whole object back, which keeps the keys patch does not
    // mention. The merge is one level deep: {"a":1,"b":{"x":1}} patched with {"b":{"y":2}} gives
    // {"a":1,"b":{"y":2}}. A null in patch is stored as null and does not remove the key.
    QJsonObject meta = card->value(QStringLiteral("metadata")).toObject();
    for (auto it = patch.begin(); it != patch.end(); ++it)
        meta.insert(it.key(), it.value());
    return store.update(QStringLiteral("messages"), QJsonObject{{QStringLiteral("id"), messageId}},
                        QJsonObject{{QStringLiteral("metadata"), meta}});
}

// Empty both for an unknown person and for a blank or missing name, so callers that show it need a
// fallback of their own.
QString displayNameOf(const TableStore &store, const QString &userId)
{
    const QJsonObject *p = store.find(QStringLiteral("profiles"), QJsonObject{{QStringLiteral("id"), userId}});
    return p ? text(p->value(QStringLiteral("display_name"))) : QString();
}

void addGroupProcedures(QHash<QString, Procedure> &procedures)
{
    // The two names repeated in the second list are the ones createGroup can do without: a missing
    // description is stored as null and missing member ids add nobody.
    procedures.insert(QStringLiteral("create_group"),
                      {{QStringLiteral("p_name"), QStringLiteral("p_type"), QStringLiteral("p_description"), QStringLiteral("p_member_ids")},
                       {QStringLiteral("p_description"), QStringLiteral("p_member_ids")}, false, createGroup});
    procedures.insert(QStringLiteral("create_dm_group"), {{QStringLiteral("target_user_id")}, {}, false, createDmGroup});
    procedures.insert(QStringLiteral("add_member_to_group"),
                      {{QStringLiteral("p_group_id"), QStringLiteral("p_user_id"), QStringLiteral("p_role")}, {}, false,
                       addMemberToGroup});
}

} // namespace kv::devbackend
