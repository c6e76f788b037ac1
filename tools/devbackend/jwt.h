#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include <optional>

namespace kv::devbackend {

// HS256 JSON Web Tokens.
QByteArray signJwt(const QJsonObject &claims, const QByteArray &secret);

enum class JwtFailure { Malformed, BadSignature, Expired, NotYetValid };

struct JwtCheck
{
    std::optional<QJsonObject> claims; // set when the token is good
    JwtFailure failure = JwtFailure::Malformed;
    qint64 expiredForSecs = 0;
};

// A good token is signed with the secret, not expired (`exp`) and already valid (`nbf`).
JwtCheck verifyJwt(const QByteArray &token, const QByteArray &secret, qint64 nowSecs);

} // namespace kv::devbackend
