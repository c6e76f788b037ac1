#include "features/chat/providers/group_member_mutes.h"

#include "models/json_fields.h"
#include "models/wire_time.h"
#include "supabase/supabase_client.h"
#include "utils/clock.h"

#include <QJsonArray>
#include <QPointer>

namespace kv {

namespace {

supabase::PostgrestQuery memberMuteWrite(const supabase::SupabaseClient &c, const QString &groupId,
                                         const QString &userId, bool muted)
{
    QJsonObject values;
    values.insert(QStringLiteral("muted"), muted);
    values.insert(QStringLiteral("muted_until"), QJsonValue(QJsonValue::Null));
    supabase::PostgrestQuery q = c.from(QStringLiteral("group_members"));
    q.update(values).eq(QStringLiteral("group_id"), groupId).eq(QStringLiteral("user_id"), userId);
    return q;
}

GroupMemberMutesNotifier::Map readMuteRows(const QJsonValue &data)
{
    GroupMemberMutesNotifier::Map out;
    const QJsonArray rows = data.toArray();
    for (const QJsonValue &v : rows) {
        const QJsonObject row = v.toObject();
        const QJsonValue userId = row.value(QLatin1String("user_id"));
        if (!userId.isString())
            continue;
        out.insert(userId.toString(), MemberMute{json::flag(row.value(QLatin1String("muted"))),
                                                 parseWireTime(row.value(QLatin1String("muted_until")))});
    }
    return out;
}

} // namespace

bool MemberMute::isMuted() const
{
    return muted && (!mutedUntil || *mutedUntil > clock().now());
}

GroupMemberMutesNotifier::GroupMemberMutesNotifier(QString groupId, QObject *parent)
    : QObject(parent), m_groupId(std::move(groupId)),
      m_rows(this, m_groupId, QStringLiteral("user_id, muted, muted_until"), readMuteRows,
             [this] { Q_EMIT stateChanged(); })
{
    refetch();
}

GroupMemberMutesNotifier *GroupMemberMutesNotifier::find(ProviderContainer &container, const QString &groupId)
{
    const Provider<GroupMemberMutesNotifier> p = groupMemberMutesProvider(groupId);
    return container.exists(p) ? container.read(p).get() : nullptr;
}

bool GroupMemberMutesNotifier::isMemberMuted(const QString &userId) const
{
    return state().hasValue() && state().value().value(userId).isMuted();
}

QCoro::Task<Result<void>> GroupMemberMutesNotifier::setMemberMute(QString userId, bool muted)
{
    QPointer<GroupMemberMutesNotifier> self(this);
    const std::optional<Map> before = state().valueOrNull();
    if (before) {
        Map next = *before;
        next.insert(userId, MemberMute{muted, std::nullopt});
        m_rows.set(State::data(std::move(next)));
    }
    const supabase::SupabaseClient *c = supabase::supabaseClient();
    if (!c)
        co_return detail::noGroupMemberBackend();
    const supabase::PostgrestQuery q = memberMuteWrite(*c, m_groupId, userId, muted);
    const Result<supabase::PostgrestResponse> r = co_await q.execute();
    if (r.ok())
        co_return Result<void>();
    if (self && before)
        self->m_rows.set(State::data(*before));
    co_return r.error();
}

void GroupMemberMutesNotifier::applyMute(const QString &userId, bool muted, std::optional<QDateTime> mutedUntil)
{
    if (!state().hasValue())
        return;
    const MemberMute next{muted, std::move(mutedUntil)};
    const auto it = state().value().constFind(userId);
    if (it != state().value().constEnd() && *it == next)
        return;
    Map map = state().value();
    map.insert(userId, next);
    m_rows.set(State::data(std::move(map)));
}

QCoro::Task<Result<void>> GroupMemberMutesNotifier::refetch()
{
    return m_rows.reload();
}

const ProviderFamily<GroupMemberMutesNotifier, QString> groupMemberMutesProvider{
    QStringLiteral("groupMemberMutesProvider"),
    [](Ref &, const QString &groupId) { return std::make_shared<GroupMemberMutesNotifier>(groupId); }};

} // namespace kv
