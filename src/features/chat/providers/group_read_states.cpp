#include "features/chat/providers/group_read_states.h"

#include "models/json_fields.h"
#include "models/wire_time.h"
#include "providers/current_user.h"
#include "supabase/supabase_client.h"

#include <QJsonArray>
#include <QPointer>
#include <QVariantMap>

namespace kv {

namespace {

QHash<QString, GroupReadStatesNotifier *> &registry()
{
    static QHash<QString, GroupReadStatesNotifier *> r;
    return r;
}

supabase::PostgrestQuery readStatesQuery(const supabase::SupabaseClient &c, const QString &groupId)
{
    supabase::PostgrestQuery q = c.from(QStringLiteral("group_members"));
    q.select(QStringLiteral("user_id, last_read_at, profiles(display_name, avatar_url)"))
        .eq(QStringLiteral("group_id"), groupId);
    return q;
}

Error noBackend()
{
    return Error::other(QStringLiteral("máy chủ chưa được khởi tạo"));
}

QList<MemberRead> readRows(const QJsonValue &data, const QString &userId)
{
    QList<MemberRead> out;
    const QJsonArray rows = data.toArray();
    for (const QJsonValue &row : rows) {
        std::optional<MemberRead> m = MemberRead::fromRow(row.toObject());
        if (m && m->userId != userId)
            out.append(std::move(*m));
    }
    return out;
}

} // namespace

std::optional<MemberRead> MemberRead::fromRow(const QJsonObject &row)
{
    const std::optional<QString> userId = json::optText(row.value(QLatin1String("user_id")));
    if (!userId)
        return std::nullopt;
    const QJsonObject profile = row.value(QLatin1String("profiles")).toObject();
    MemberRead m;
    m.userId = *userId;
    m.displayName = json::text(profile.value(QLatin1String("display_name")), QStringLiteral("Người dùng"));
    m.avatarUrl = json::optText(profile.value(QLatin1String("avatar_url")));
    m.lastReadAt = parseWireTime(row.value(QLatin1String("last_read_at")));
    return m;
}

GroupReadStatesNotifier::GroupReadStatesNotifier(QString groupId, QString userId, QObject *parent)
    : QObject(parent), m_groupId(std::move(groupId)), m_userId(std::move(userId))
{
    registry().insert(m_groupId, this);
    reload();
}

GroupReadStatesNotifier::~GroupReadStatesNotifier()
{
    auto it = registry().find(m_groupId);
    if (it != registry().end() && it.value() == this)
        registry().erase(it);
}

GroupReadStatesNotifier *GroupReadStatesNotifier::find(const QString &groupId)
{
    return registry().value(groupId, nullptr);
}

QVariantList GroupReadStatesNotifier::membersForView() const
{
    QVariantList out;
    if (!m_state.hasValue())
        return out;
    for (const MemberRead &m : m_state.value()) {
        QVariantMap v;
        v.insert(QStringLiteral("userId"), m.userId);
        v.insert(QStringLiteral("displayName"), m.displayName);
        v.insert(QStringLiteral("avatarUrl"), m.avatarUrl.value_or(QString()));
        v.insert(QStringLiteral("lastReadAt"), m.lastReadAt.value_or(QDateTime()));
        out.append(v);
    }
    return out;
}

void GroupReadStatesNotifier::setState(State state)
{
    m_state = std::move(state);
    Q_EMIT stateChanged();
}

void GroupReadStatesNotifier::applyReadState(const QString &userId, std::optional<QDateTime> lastReadAt)
{
    if (!m_state.hasValue() || userId == m_userId)
        return;
    QList<MemberRead> list = m_state.value();
    for (MemberRead &m : list) {
        if (m.userId != userId)
            continue;
        if (m.lastReadAt == lastReadAt)
            return;
        m.lastReadAt = std::move(lastReadAt);
        setState(State::data(std::move(list)));
        return;
    }
}

QCoro::Task<> GroupReadStatesNotifier::reload()
{
    QPointer<GroupReadStatesNotifier> self(this);
    const quint64 generation = ++m_generation;
    const supabase::SupabaseClient *c = supabase::supabaseClient();
    if (!c) {
        setState(State::failure(noBackend(), m_state.valueOrNull()));
        co_return;
    }
    if (!m_state.isLoading())
        setState(State::loading(m_state.valueOrNull()));
    const supabase::PostgrestQuery q = readStatesQuery(*c, m_groupId);
    const Result<supabase::PostgrestResponse> r = co_await q.execute();
    if (!self || generation != m_generation)
        co_return;
    if (!r.ok()) {
        setState(State::failure(r.error(), m_state.valueOrNull()));
        co_return;
    }
    setState(State::data(readRows(r.value().data, m_userId)));
}

const ProviderFamily<GroupReadStatesNotifier, QString> groupReadStatesProvider{
    QStringLiteral("groupReadStatesProvider"), [](Ref &ref, const QString &groupId) {
        const QString userId = *ref.watch(currentUserIdProvider);
        return std::make_shared<GroupReadStatesNotifier>(groupId, userId);
    }};

} // namespace kv
