#include "features/chat/providers/all_groups_load.h"

#include "features/chat/providers/active_chat.h"
#include "supabase/supabase_client.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QPointer>
#include <QSet>

namespace kv {

namespace {

using supabase::PostgrestQuery;
using supabase::PostgrestResponse;

PostgrestQuery previewCall(const supabase::SupabaseClient &c)
{
    return c.rpc(QStringLiteral("get_groups_preview"));
}

PostgrestQuery membershipsQuery(const supabase::SupabaseClient &c, const QString &userId)
{
    PostgrestQuery q = c.from(QStringLiteral("group_members"));
    q.select(QStringLiteral("group_id, muted, muted_until, pinned, pinned_at, tag_id"))
        .eq(QStringLiteral("user_id"), userId);
    return q;
}

PostgrestQuery groupsQuery(const supabase::SupabaseClient &c, const QStringList &ids)
{
    PostgrestQuery q = c.from(QStringLiteral("groups"));
    q.select().in(QStringLiteral("id"), supabase::filterValues(ids)).order(QStringLiteral("created_at"), supabase::Order::Descending);
    return q;
}

PostgrestQuery peersQuery(const supabase::SupabaseClient &c, const QStringList &dmIds, const QString &userId)
{
    PostgrestQuery q = c.from(QStringLiteral("group_members"));
    q.select(QStringLiteral("group_id, user_id, last_read_at, profiles(display_name, avatar_url)"))
        .in(QStringLiteral("group_id"), supabase::filterValues(dmIds))
        .neq(QStringLiteral("user_id"), userId);
    return q;
}

QStringList membershipGroupIds(const QJsonValue &memberships)
{
    QStringList out;
    QSet<QString> seen;
    const QJsonArray rows = memberships.toArray();
    for (const QJsonValue &row : rows) {
        const QJsonValue id = row.toObject().value(QLatin1String("group_id"));
        if (id.isString() && !seen.contains(id.toString())) {
            seen.insert(id.toString());
            out.append(id.toString());
        }
    }
    return out;
}

QHash<QString, QJsonObject> indexByGroupId(const QJsonValue &rows)
{
    QHash<QString, QJsonObject> out;
    const QJsonArray a = rows.toArray();
    out.reserve(a.size());
    for (const QJsonValue &v : a) {
        const QJsonObject o = v.toObject();
        const QJsonValue id = o.value(QLatin1String("group_id"));
        if (id.isString())
            out.insert(id.toString(), o); // a later row replaces an earlier one
    }
    return out;
}

} // namespace

QStringList directChatIds(const QJsonValue &groups)
{
    QStringList out;
    const QJsonArray rows = groups.toArray();
    for (const QJsonValue &v : rows) {
        const QJsonObject o = v.toObject();
        const QJsonValue id = o.value(QLatin1String("id"));
        if (id.isString() && o.value(QLatin1String("type")).toString() == QLatin1String("dm"))
            out.append(id.toString());
    }
    return out;
}

QList<GroupWithPreview> buildGroupList(const GroupListAnswers &answers)
{
    QHash<QString, GroupMemberSettings> settings;
    const QJsonArray memberships = answers.memberships.toArray();
    for (const QJsonValue &v : memberships)
        if (std::optional<GroupMemberSettings> s = GroupMemberSettings::fromJson(v.toObject()))
            settings.insert(s->groupId, *s);
    if (settings.isEmpty())
        return {};

    const QHash<QString, QJsonObject> previews = answers.previews.isArray() ? indexByGroupId(answers.previews)
                                                                            : QHash<QString, QJsonObject>();
    const QHash<QString, QJsonObject> peers = indexByGroupId(answers.peers);

    QList<GroupWithPreview> out;
    QSet<QString> seen;
    const QJsonArray groups = answers.groups.toArray();
    out.reserve(groups.size());
    for (const QJsonValue &v : groups) {
        const std::optional<Group> group = Group::fromJson(v.toObject());
        if (!group || seen.contains(group->id()))
            continue;
        seen.insert(group->id());
        const auto s = settings.constFind(group->id());
        GroupMemberSettings mine;
        if (s != settings.constEnd())
            mine = *s;
        out.append(GroupWithPreview::fromLoad(*group, previews.value(group->id()), mine,
                                              group->type() == QLatin1String("dm") ? peers.value(group->id())
                                                                                   : QJsonObject(),
                                              isViewingChat(group->id())));
    }
    GroupWithPreview::sortForList(out);
    return out;
}

QCoro::Task<Result<QList<GroupWithPreview>>> fetchGroupList(QString userId)
{
    // The client may go away while a request is out (sign-out, shutdown): checked after every wait.
    const QPointer<supabase::SupabaseClient> c = supabase::supabaseClient();
    if (!c)
        co_return Error::other(QStringLiteral("máy chủ chưa được khởi tạo"));

    // The preview call runs while the other three are made.
    const PostgrestQuery preview = previewCall(*c);
    QCoro::Task<Result<PostgrestResponse>> previewTask = preview.execute();

    GroupListAnswers answers;
    const PostgrestQuery memberships = membershipsQuery(*c, userId);
    const Result<PostgrestResponse> m = co_await memberships.execute();
    if (!m.ok())
        co_return m.error();
    if (!c)
        co_return Error::cancelled();
    answers.memberships = m.value().data;
    const QStringList ids = membershipGroupIds(answers.memberships);
    if (ids.isEmpty())
        co_return QList<GroupWithPreview>(); // the preview answer is not needed

    const PostgrestQuery groups = groupsQuery(*c, ids);
    const Result<PostgrestResponse> g = co_await groups.execute();
    if (!g.ok())
        co_return g.error();
    answers.groups = g.value().data;

    const Result<PostgrestResponse> p = co_await std::move(previewTask);
    if (p.ok())
        answers.previews = p.value().data;
    if (!c)
        co_return Error::cancelled();

    const QStringList dmIds = directChatIds(answers.groups);
    if (!dmIds.isEmpty()) {
        const PostgrestQuery peers = peersQuery(*c, dmIds, userId);
        const Result<PostgrestResponse> d = co_await peers.execute();
        if (!d.ok())
            co_return d.error();
        answers.peers = d.value().data;
    }
    QList<GroupWithPreview> list = buildGroupList(answers);
    co_return list;
}

} // namespace kv
