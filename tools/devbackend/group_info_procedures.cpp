/*
 * Changes a group's name, description or picture, deletes groups, and lists groups for
 * administrators with one person's membership marked. addGroupInfoProcedures puts the four
 * handlers into a table under their procedure names; each gets the caller and the store through
 * RpcContext and its arguments as JSON. The three that change a group look it up, then check the
 * caller and the input, and touch the store last, so a refusal leaves the data as it was. Failures
 * go back as a MaybeError and std::nullopt means success; the listing is the one handler that
 * fills in a result value.
 */
#include "rpc_procedures.h"

#include "table_store.h"
#include "text_bounds.h"

#include <QJsonArray>
#include <QSet>

namespace kv::devbackend {

namespace {

const QString kGroups = QStringLiteral("groups");
const QString kMembers = QStringLiteral("group_members");

// The group a procedure names, or null.
const QJsonObject *namedGroup(const TableStore &store, const QJsonValue &groupId)
{
    // A missing, null or numeric id gives null without a lookup, so callers need just the one null
    // check.
    return groupId.isString() ? store.find(kGroups, QJsonObject{{QStringLiteral("id"), groupId}}) : nullptr;
}

// A group admin of the group, an administrator or the service role.
bool mayEditGroup(const RpcContext &ctx, const QJsonValue &groupId)
{
    return ctx.caller.isService() || ctx.store.isAdmin(ctx.caller.uid) || ctx.store.isGroupAdmin(groupId, ctx.caller.uid);
}

// update_group_info(p_group_id, p_name, p_description): a group admin renames the group; a blank
// description clears it.
MaybeError updateGroupInfo(RpcContext &ctx, const QJsonObject &args, RpcResult &)
{
    const QJsonValue groupId = args.value(QStringLiteral("p_group_id"));
    const QJsonObject *group = namedGroup(ctx.store, groupId);
    // The row's type is read below, so an unknown id has to end here.
    if (!group)
        return procedureError(QStringLiteral("group not found"), QStringLiteral("P0002"));
    if (group->value(QStringLiteral("type")).toString() == QLatin1String("dm"))
        return procedureRefusal(QStringLiteral("a direct chat has no name to change"));
    if (!mayEditGroup(ctx, groupId))
        return procedureRefusal(QStringLiteral("only group admins edit the group"));
    // Trimmed before the test: "  Team " is stored as "Team", while "   ", a number or a missing
    // argument comes out empty and is refused.
    const QString name = args.value(QStringLiteral("p_name")).toString().trimmed();
    if (name.isEmpty())
        return procedureError(QStringLiteral("a group needs a name"), QStringLiteral("22023"));
    const QString description = args.value(QStringLiteral("p_description")).toString().trimmed();
    // Both columns are written each time, so leaving out p_description sets the stored one to null
    // just as "  " does. A caller who wants to rename and keep the description must send it along.
    return ctx.store.update(kGroups, QJsonObject{{QStringLiteral("id"), groupId}},
                            QJsonObject{{QStringLiteral("name"), name},
                                        {QStringLiteral("description"),
                                         description.isEmpty() ? QJsonValue() : QJsonValue(description)}});
}

// update_group_avatar(p_group_id, p_avatar_url): a group admin sets the picture.
MaybeError updateGroupAvatar(RpcContext &ctx, const QJsonObject &args, RpcResult &)
{
    const QJsonValue groupId = args.value(QStringLiteral("p_group_id"));
    const QJsonObject *group = namedGroup(ctx.store, groupId);
    if (!group)
        return procedureError(QStringLiteral("group not found"), QStringLiteral("P0002"));
    if (!mayEditGroup(ctx, groupId))
        return procedureRefusal(QStringLiteral("only group admins change the picture"));
    // The limit is tested on the value as sent, so spaces around the address count towards it; the
    // address check and the stored value use the trimmed text.
    if (auto err = textTooLong(QStringLiteral("p_avatar_url"), args.value(QStringLiteral("p_avatar_url")), kMaxUrlChars))
        return err;
    const QString url = args.value(QStringLiteral("p_avatar_url")).toString().trimmed();
    if (!isAllowedAvatarUrl(url))
        return procedureError(QStringLiteral("the picture needs an https address"), QStringLiteral("22023"));
    return ctx.store.update(kGroups, QJsonObject{{QStringLiteral("id"), groupId}},
                            QJsonObject{{QStringLiteral("avatar_url"), url}});
}

// delete_group_by_member(p_group_id): a group admin or the creator deletes the group with everything in it.
MaybeError deleteGroupByMember(RpcContext &ctx, const QJsonObject &args, RpcResult &)
{
    const QJsonValue groupId = args.value(QStringLiteral("p_group_id"));
    const QJsonObject *group = namedGroup(ctx.store, groupId);
    if (!group)
        return procedureError(QStringLiteral("group not found"), QStringLiteral("P0002"));
    if (group->value(QStringLiteral("type")).toString() == QLatin1String("dm"))
        return procedureRefusal(QStringLiteral("a direct chat is not deleted"));
    // isUser() matters here: a row without created_by reads as empty text, which would equal an
    // empty uid and make that caller the creator.
    const bool creator = ctx.caller.isUser() && group->value(QStringLiteral("created_by")).toString() == ctx.caller.uid;
    // The creator's right comes from the group row, not from a membership, so it outlasts leaving
    // the group or losing the admin role. Unlike mayEditGroup, this test does not ask isAdmin.
    if (!creator && !ctx.caller.isService() && !ctx.store.isGroupAdmin(groupId, ctx.caller.uid))
        return procedureRefusal(QStringLiteral("only group admins and the creator delete the group"));
    return ctx.store.remove(kGroups, QJsonObject{{QStringLiteral("id"), groupId}});
}

// admin_groups_for_user(p_user_id): for administrators, every group but direct chats with its member count
// and whether the person is in it.
MaybeError adminGroupsForUser(RpcContext &ctx, const QJsonObject &args, RpcResult &out)
{
    if (!ctx.caller.isService() && !ctx.store.isAdmin(ctx.caller.uid))
        return procedureRefusal(QStringLiteral("only administrators list a person's groups"));
    const QString user = args.value(QStringLiteral("p_user_id")).toString();
    QHash<QString, int> counts;
    QSet<QString> joined;
    // One pass over the memberships gathers both the counts and the person's groups, so the loop
    // below needs no scan per group. With rows g1/u1, g1/u2 and g2/u1 and a question about u2,
    // counts becomes g1=2, g2=1 and joined holds g1 alone.
    for (const auto &m : ctx.store.rows(kMembers)) {
        const QString gid = m.value(QStringLiteral("group_id")).toString();
        ++counts[gid];
        if (m.value(QStringLiteral("user_id")).toString() == user)
            joined.insert(gid);
    }
    QJsonArray rows;
    for (const auto &g : ctx.store.rows(kGroups)) {
        if (g.value(QStringLiteral("type")).toString() == QLatin1String("dm"))
            continue;
        const QString gid = g.value(QStringLiteral("id")).toString();
        // A group without member rows is still listed: value(gid) gives 0 for a missing key and,
        // unlike counts[gid], adds none.
        rows.append(QJsonObject{{QStringLiteral("group_id"), gid},
                                {QStringLiteral("group_name"), g.value(QStringLiteral("name"))},
                                {QStringLiteral("group_type"), g.value(QStringLiteral("type"))},
                                {QStringLiteral("member_count"), counts.value(gid)},
                                {QStringLiteral("joined"), joined.contains(gid)}});
    }
    out.value = rows;
    return std::nullopt;
}

} // namespace

void addGroupInfoProcedures(QHash<QString, Procedure> &procedures)
{
    // The argument names here must match the keys the handlers read, because args.value() gives
    // undefined for an unknown key instead of failing.
    procedures.insert(QStringLiteral("update_group_info"),
                      {{QStringLiteral("p_group_id"), QStringLiteral("p_name"), QStringLiteral("p_description")},
                       {QStringLiteral("p_description")}, false, updateGroupInfo});
    procedures.insert(QStringLiteral("update_group_avatar"),
                      {{QStringLiteral("p_group_id"), QStringLiteral("p_avatar_url")}, {}, false, updateGroupAvatar});
    procedures.insert(QStringLiteral("delete_group_by_member"),
                      {{QStringLiteral("p_group_id")}, {}, false, deleteGroupByMember});
    procedures.insert(QStringLiteral("admin_groups_for_user"),
                      {{QStringLiteral("p_user_id")}, {}, false, adminGroupsForUser});
}

} // namespace kv::devbackend
