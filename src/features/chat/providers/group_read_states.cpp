#include "features/chat/providers/group_read_states.h"

#include "models/json_fields.h"
#include "models/wire_time.h"
#include "providers/current_user.h"

#include <QJsonArray>
#include <QVariantMap>

namespace kv {

namespace {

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
    : QObject(parent), m_groupId(std::move(groupId)), m_userId(std::move(userId)),
      m_rows(
          this, m_groupId, QStringLiteral("user_id, last_read_at, profiles(display_name, avatar_url)"),
          [own = m_userId](const QJsonValue &rows) { return readRows(rows, own); }, [this] { Q_EMIT stateChanged(); })
{
    reload();
}

GroupReadStatesNotifier *GroupReadStatesNotifier::find(ProviderContainer &container, const QString &groupId)
{
    const Provider<GroupReadStatesNotifier> p = groupReadStatesProvider(groupId);
    return container.exists(p) ? container.read(p).get() : nullptr;
}

QVariantList GroupReadStatesNotifier::membersForView() const
{
    QVariantList out;
    if (!state().hasValue())
        return out;
    for (const MemberRead &m : state().value()) {
        QVariantMap v;
        v.insert(QStringLiteral("userId"), m.userId);
        v.insert(QStringLiteral("displayName"), m.displayName);
        v.insert(QStringLiteral("avatarUrl"), m.avatarUrl.value_or(QString()));
        v.insert(QStringLiteral("lastReadAt"), m.lastReadAt.value_or(QDateTime()));
        out.append(v);
    }
    return out;
}

void GroupReadStatesNotifier::applyReadState(const QString &userId, std::optional<QDateTime> lastReadAt)
{
    if (!state().hasValue() || userId == m_userId)
        return;
    QList<MemberRead> list = state().value();
    for (MemberRead &m : list) {
        if (m.userId != userId)
            continue;
        if (m.lastReadAt == lastReadAt)
            return;
        m.lastReadAt = std::move(lastReadAt);
        m_rows.set(State::data(std::move(list)));
        return;
    }
}

QCoro::Task<Result<void>> GroupReadStatesNotifier::reload()
{
    return m_rows.reload();
}

const ProviderFamily<GroupReadStatesNotifier, QString> groupReadStatesProvider{
    QStringLiteral("groupReadStatesProvider"), [](Ref &ref, const QString &groupId) {
        const QString userId = *ref.watch(currentUserIdProvider);
        return std::make_shared<GroupReadStatesNotifier>(groupId, userId);
    }};

} // namespace kv
