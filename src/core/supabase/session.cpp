#include "supabase/session.h"

#include <QJsonDocument>

namespace kv::supabase {

namespace {
const QStringList &knownKeys()
{
    static const QStringList keys{QStringLiteral("access_token"), QStringLiteral("token_type"),
                                  QStringLiteral("expires_in"),   QStringLiteral("expires_at"),
                                  QStringLiteral("refresh_token"), QStringLiteral("user")};
    return keys;
}
} // namespace

Session Session::fromJson(const QJsonObject &json, qint64 nowSecs)
{
    Session s;
    s.accessToken = json.value(QLatin1String("access_token")).toString();
    s.tokenType = json.value(QLatin1String("token_type")).toString(QStringLiteral("bearer"));
    s.expiresIn = json.value(QLatin1String("expires_in")).toInteger(0);
    s.expiresAt = json.value(QLatin1String("expires_at")).toInteger(0);
    if (s.expiresAt == 0 && s.expiresIn > 0 && nowSecs > 0)
        s.expiresAt = nowSecs + s.expiresIn;
    s.refreshToken = json.value(QLatin1String("refresh_token")).toString();
    s.user = json.value(QLatin1String("user")).toObject();
    for (auto it = json.begin(); it != json.end(); ++it) {
        if (!knownKeys().contains(it.key()))
            s.extra.insert(it.key(), it.value());
    }
    return s;
}

std::optional<Session> Session::fromText(const QString &text)
{
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson(text.toUtf8(), &err);
    if (err.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    const QJsonObject o = doc.object();
    if (!o.value(QLatin1String("access_token")).isString() || !o.value(QLatin1String("refresh_token")).isString()
        || !o.value(QLatin1String("user")).toObject().value(QLatin1String("id")).isString())
        return std::nullopt;
    Session s = fromJson(o);
    if (!s.isValid())
        return std::nullopt;
    return s;
}

QJsonObject Session::toJson() const
{
    QJsonObject o = extra;
    o.insert(QStringLiteral("access_token"), accessToken);
    o.insert(QStringLiteral("token_type"), tokenType);
    o.insert(QStringLiteral("expires_in"), expiresIn);
    o.insert(QStringLiteral("expires_at"), expiresAt);
    o.insert(QStringLiteral("refresh_token"), refreshToken);
    o.insert(QStringLiteral("user"), user);
    return o;
}

QString Session::toText() const
{
    return QString::fromUtf8(QJsonDocument(toJson()).toJson(QJsonDocument::Compact));
}

bool Session::isValid() const
{
    return !accessToken.isEmpty() && !refreshToken.isEmpty() && !userId().isEmpty();
}

} // namespace kv::supabase
