#include "models/profile.h"

#include "models/wire_time.h"

#include <QHashFunctions>
#include <QRegularExpression>

#include <limits>

namespace kv {

namespace {

Error badField(const QString &key, const QString &what)
{
    return Error{Error::Kind::Parse, {}, QStringLiteral("hồ sơ: trường ") + key + QStringLiteral(" ") + what,
                 {}, {}, 0};
}

// A text key that may be missing or null. False when the key holds something else.
bool readOptionalText(const QJsonObject &json, const QString &key, std::optional<QString> *out)
{
    const QJsonValue v = json.value(key);
    if (v.isUndefined() || v.isNull()) {
        out->reset();
        return true;
    }
    if (!v.isString())
        return false;
    *out = v.toString();
    return true;
}

// An ISO-8601 time from the backend, in local time; anything else reads as none.
std::optional<QDateTime> readDate(const QJsonValue &v)
{
    return parseWireTime(v);
}

QJsonValue optionalToJson(const std::optional<QString> &v)
{
    return v ? QJsonValue(*v) : QJsonValue(QJsonValue::Null);
}

// The first character (a whole code point) of a word, upper-cased.
QString firstLetterUpper(const QString &word)
{
    if (word.isEmpty())
        return {};
    const qsizetype len = (word.size() > 1 && word.at(0).isHighSurrogate() && word.at(1).isLowSurrogate()) ? 2 : 1;
    return word.left(len).toUpper();
}

} // namespace

// ---- Profile ----

Result<Profile> Profile::fromJson(const QJsonObject &json)
{
    Profile p;
    const QJsonValue id = json.value(QLatin1String("id"));
    if (!id.isString())
        return badField(QStringLiteral("id"), QStringLiteral("thiếu hoặc không phải chuỗi"));
    p.m_id = id.toString();

    std::optional<QString> displayName, role, status;
    struct Key
    {
        const char *name;
        std::optional<QString> *target;
    };
    const Key keys[] = {
        {"display_name", &displayName}, {"avatar_url", &p.m_avatarUrl}, {"role", &role},
        {"status", &status},            {"email", &p.m_email},          {"username", &p.m_username},
        {"fcm_token", &p.m_fcmToken},
    };
    for (const Key &k : keys) {
        const QString key = QString::fromLatin1(k.name);
        if (!readOptionalText(json, key, k.target))
            return badField(key, QStringLiteral("không phải chuỗi"));
    }
    p.m_displayName = displayName.value_or(kDefaultDisplayName);
    p.m_role = role.value_or(kRoleMember);
    p.m_status = status.value_or(kStatusActive);
    p.m_createdAt = readDate(json.value(QLatin1String("created_at")));
    p.m_updatedAt = readDate(json.value(QLatin1String("updated_at")));
    p.m_lastSeenAt = readDate(json.value(QLatin1String("last_seen_at")));
    return p;
}

QJsonObject Profile::toJson() const
{
    QJsonObject o;
    o.insert(QLatin1String("id"), m_id);
    o.insert(QLatin1String("display_name"), m_displayName);
    o.insert(QLatin1String("avatar_url"), optionalToJson(m_avatarUrl));
    o.insert(QLatin1String("role"), m_role);
    o.insert(QLatin1String("status"), m_status);
    o.insert(QLatin1String("fcm_token"), optionalToJson(m_fcmToken));
    return o;
}

Profile Profile::copyWith(const ProfileChanges &changes) const
{
    Profile p = *this;
    if (changes.clearAvatarUrl)
        p.m_avatarUrl.reset();
    else if (changes.avatarUrl)
        p.m_avatarUrl = changes.avatarUrl;
    if (changes.username)
        p.m_username = changes.username;
    return p;
}

bool Profile::operator==(const Profile &other) const
{
    return m_id == other.m_id && m_displayName == other.m_displayName && m_avatarUrl == other.m_avatarUrl
           && m_role == other.m_role && m_status == other.m_status && m_email == other.m_email
           && m_username == other.m_username && m_fcmToken == other.m_fcmToken && m_createdAt == other.m_createdAt;
}

size_t qHash(const Profile &p, size_t seed)
{
    const auto text = [](const std::optional<QString> &v) { return v ? *v : QStringLiteral("\x01"); };
    const qint64 created = p.createdAt() ? p.createdAt()->toMSecsSinceEpoch() : std::numeric_limits<qint64>::min();
    return qHashMulti(seed, p.id(), p.displayName(), text(p.avatarUrl()), p.role(), p.status(), text(p.email()),
                      text(p.username()), text(p.fcmToken()), created);
}

// ---- MiniProfile ----

MiniProfile::MiniProfile(std::optional<QString> id, QString displayName, std::optional<QString> avatarUrl,
                         std::optional<QString> role)
    : m_id(std::move(id)), m_displayName(std::move(displayName)), m_avatarUrl(std::move(avatarUrl)),
      m_role(std::move(role))
{
}

Result<MiniProfile> MiniProfile::fromJson(const QJsonValue &embedded)
{
    if (embedded.isUndefined() || embedded.isNull())
        return MiniProfile();
    if (!embedded.isObject())
        return Error{Error::Kind::Parse, {}, QStringLiteral("hồ sơ rút gọn: không phải đối tượng"), {}, {}, 0};
    const QJsonObject json = embedded.toObject();
    MiniProfile m;
    std::optional<QString> displayName;
    struct Key
    {
        const char *name;
        std::optional<QString> *target;
    };
    const Key keys[] = {{"id", &m.m_id}, {"display_name", &displayName}, {"avatar_url", &m.m_avatarUrl},
                        {"role", &m.m_role}};
    for (const Key &k : keys) {
        const QString key = QString::fromLatin1(k.name);
        if (!readOptionalText(json, key, k.target))
            return Error{Error::Kind::Parse, {}, QStringLiteral("hồ sơ rút gọn: trường ") + key + QStringLiteral(" không phải chuỗi"), {}, {}, 0};
    }
    m.m_displayName = displayName.value_or(Profile::kDefaultDisplayName);
    return m;
}

QJsonObject MiniProfile::toJson() const
{
    QJsonObject o;
    o.insert(QLatin1String("id"), optionalToJson(m_id));
    o.insert(QLatin1String("display_name"), m_displayName);
    o.insert(QLatin1String("avatar_url"), optionalToJson(m_avatarUrl));
    o.insert(QLatin1String("role"), optionalToJson(m_role));
    return o;
}

QString MiniProfile::initials() const
{
    static const QRegularExpression spaces(QStringLiteral("\\s+"));
    const QStringList parts = m_displayName.trimmed().split(spaces);
    if (parts.isEmpty() || parts.first().isEmpty())
        return QStringLiteral("?");
    if (parts.size() == 1)
        return firstLetterUpper(parts.first());
    return firstLetterUpper(parts.first()) + firstLetterUpper(parts.last());
}

} // namespace kv
