#include "services/accounts/saved_account.h"

#include <QJsonValue>
#include <QTimeZone>

namespace kv {

namespace {

QDateTime epochStart()
{
    return QDateTime::fromMSecsSinceEpoch(0, QTimeZone::utc());
}

std::optional<QString> textOrNone(const QJsonValue &v)
{
    if (!v.isString())
        return std::nullopt;
    return v.toString();
}

QJsonValue textOrNull(const std::optional<QString> &v)
{
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

} // namespace

SavedAccount::SavedAccount(QString userId, QString identifier, std::optional<QString> password,
                           QString displayName, std::optional<QString> avatarUrl, QDateTime savedAt)
    : m_userId(std::move(userId)),
      m_identifier(std::move(identifier)),
      m_password(std::move(password)),
      m_displayName(std::move(displayName)),
      m_avatarUrl(std::move(avatarUrl)),
      m_savedAt(savedAt.isValid() ? std::move(savedAt) : epochStart())
{
}

std::optional<SavedAccount> SavedAccount::fromJson(const QJsonObject &json)
{
    const QJsonValue userId = json.value(QLatin1String("user_id"));
    const QJsonValue identifier = json.value(QLatin1String("identifier"));
    if (!userId.isString() || !identifier.isString())
        return std::nullopt;

    QDateTime savedAt;
    const QJsonValue savedAtValue = json.value(QLatin1String("saved_at"));
    if (savedAtValue.isString())
        savedAt = QDateTime::fromString(savedAtValue.toString(), Qt::ISODateWithMs);

    return SavedAccount(userId.toString(), identifier.toString(), textOrNone(json.value(QLatin1String("password"))),
                        textOrNone(json.value(QLatin1String("display_name"))).value_or(QString()),
                        textOrNone(json.value(QLatin1String("avatar_url"))), savedAt);
}

QJsonObject SavedAccount::toJson() const
{
    QJsonObject o;
    o.insert(QLatin1String("user_id"), m_userId);
    o.insert(QLatin1String("identifier"), m_identifier);
    o.insert(QLatin1String("password"), textOrNull(m_password));
    o.insert(QLatin1String("display_name"), m_displayName);
    o.insert(QLatin1String("avatar_url"), textOrNull(m_avatarUrl));
    o.insert(QLatin1String("saved_at"), m_savedAt.toLocalTime().toString(Qt::ISODateWithMs));
    return o;
}

SavedAccount SavedAccount::copyWith(const SavedAccountChanges &changes) const
{
    SavedAccount c = *this;
    if (changes.identifier)
        c.m_identifier = *changes.identifier;
    if (changes.displayName)
        c.m_displayName = *changes.displayName;
    if (changes.clearAvatarUrl)
        c.m_avatarUrl.reset();
    else if (changes.avatarUrl)
        c.m_avatarUrl = changes.avatarUrl;
    if (changes.clearPassword)
        c.m_password.reset();
    return c;
}

} // namespace kv
