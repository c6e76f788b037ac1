#include "features/chat/providers/group_member_mutes.h"

#include "models/json_fields.h"
#include "models/wire_time.h"
#include "supabase/supabase_client.h"
#include "utils/clock.h"

#include <QJsonArray>
#include <QPointer>

namespace kv {

namespace {

QHash<QString, GroupMemberMutesNotifier *> &registry()
{
    static QHash<QString, GroupMemberMutesNotifier *> r;
    return r;
}

supabase::PostgrestQuery mutesQuery(const supabase::SupabaseClient &c, const QString &groupId)
{
    supabase::PostgrestQuery q = c.from(QStringLiteral("group_members"));
    q.select(QStringLiteral("user_id, muted, muted_until")).eq(QStringLiteral("group_id"), groupId);
    return q;
}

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

GroupMemberMutesNotifier::Map readRows(const QJsonValue &data)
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

Error noBackend()
{
    return Error::other(QStringLiteral("máy chủ chưa được khởi tạo"));
}

} // namespace

bool MemberMute::isMuted() const
{
    return muted && (!mutedUntil || *mutedUntil > clock().now());
}

GroupMemberMutesNotifier::GroupMemberMutesNotifier(QString groupId, QObject *parent)
    : QObject(parent), m_groupId(std::move(groupId))
{
    registry().insert(m_groupId, this);
    refetch();
}

GroupMemberMutesNotifier::~GroupMemberMutesNotifier()
{
    auto it = registry().find(m_groupId);
    if (it != registry().end() && it.value() == this)
        registry().erase(it);
}

GroupMemberMutesNotifier *GroupMemberMutesNotifier::find(const QString &groupId)
{
    return registry().value(groupId, nullptr);
}

bool GroupMemberMutesNotifier::isMemberMuted(const QString &userId) const
{
    return m_state.hasValue() && m_state.value().value(userId).isMuted();
}

void GroupMemberMutesNotifier::setState(State state)
{
    m_state = std::move(state);
    Q_EMIT stateChanged();
}

QCoro::Task<Result<void>> GroupMemberMutesNotifier::setMemberMute(QString userId, bool muted)
{
    QPointer<GroupMemberMutesNotifier> self(this);
    const std::optional<Map> before = m_state.valueOrNull();
    if (before) {
        Map next = *before;
        next.insert(userId, MemberMute{muted, std::nullopt});
        setState(State::data(std::move(next)));
    }
    const supabase::SupabaseClient *c = supabase::supabaseClient();
    if (!c)
        co_return noBackend();
    const supabase::PostgrestQuery q = memberMuteWrite(*c, m_groupId, userId, muted);
    const Result<supabase::PostgrestResponse> r = co_await q.execute();
    if (r.ok())
        co_return Result<void>();
    if (self && before)
        self->setState(State::data(*before));
    co_return r.error();
}

void GroupMemberMutesNotifier::applyMute(const QString &userId, bool muted, std::optional<QDateTime> mutedUntil)
{
    if (!m_state.hasValue())
        return;
    const MemberMute next{muted, std::move(mutedUntil)};
    const auto it = m_state.value().constFind(userId);
    if (it != m_state.value().constEnd() && *it == next)
        return;
    Map map = m_state.value();
    map.insert(userId, next);
    setState(State::data(std::move(map)));
}

QCoro::Task<> GroupMemberMutesNotifier::refetch()
{
    QPointer<GroupMemberMutesNotifier> self(this);
    const quint64 generation = ++m_generation;
    const supabase::SupabaseClient *c = supabase::supabaseClient();
    if (!c) {
        setState(State::failure(noBackend(), m_state.valueOrNull()));
        co_return;
    }
    if (!m_state.isLoading())
        setState(State::loading(m_state.valueOrNull()));
    const supabase::PostgrestQuery q = mutesQuery(*c, m_groupId);
    const Result<supabase::PostgrestResponse> r = co_await q.execute();
    if (!self || generation != m_generation)
        co_return;
    if (!r.ok()) {
        setState(State::failure(r.error(), m_state.valueOrNull()));
        co_return;
    }
    setState(State::data(readRows(r.value().data)));
}

const ProviderFamily<GroupMemberMutesNotifier, QString> groupMemberMutesProvider{
    QStringLiteral("groupMemberMutesProvider"),
    [](Ref &, const QString &groupId) { return std::make_shared<GroupMemberMutesNotifier>(groupId); }};

} // namespace kv
