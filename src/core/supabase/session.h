#pragma once

#include <QJsonObject>
#include <QMetaType>
#include <QString>

#include <optional>

namespace kv::supabase {

// A GoTrue session as the token endpoints return it. fromJson/toJson round-trip that JSON, keeping
// keys this client does not use.
struct Session
{
    QString accessToken;
    QString tokenType = QStringLiteral("bearer");
    qint64 expiresIn = 0;  // seconds
    qint64 expiresAt = 0;  // Unix seconds; 0 when unknown
    QString refreshToken;
    QJsonObject user;
    QJsonObject extra; // other keys of the session JSON (provider_token, …)

    // Missing or mistyped fields take their defaults. A missing expires_at is computed from
    // expires_in and nowSecs (when given).
    static Session fromJson(const QJsonObject &json, qint64 nowSecs = 0);
    // Parses the session text a session store keeps; nullopt unless it is a usable session.
    static std::optional<Session> fromText(const QString &text);
    QJsonObject toJson() const;
    QString toText() const; // compact JSON

    QString userId() const { return user.value(QLatin1String("id")).toString(); }
    // Tokens present and the user has an id.
    bool isValid() const;
};

enum class AuthEvent { InitialSession, SignedIn, SignedOut, TokenRefreshed, UserUpdated };

} // namespace kv::supabase

Q_DECLARE_METATYPE(kv::supabase::AuthEvent)
