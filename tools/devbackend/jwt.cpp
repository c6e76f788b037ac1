#include "jwt.h"

#include <QJsonDocument>
#include <QMessageAuthenticationCode>

namespace kv::devbackend {

namespace {
constexpr auto kB64 = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QByteArray mac(const QByteArray &data, const QByteArray &secret)
{
    return QMessageAuthenticationCode::hash(data, secret, QCryptographicHash::Sha256).toBase64(kB64);
}

bool constantTimeEqual(const QByteArray &a, const QByteArray &b)
{
    if (a.size() != b.size())
        return false;
    unsigned char diff = 0;
    for (qsizetype i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ b[i]);
    return diff == 0;
}
} // namespace

QByteArray signJwt(const QJsonObject &claims, const QByteArray &secret)
{
    const QByteArray header = QJsonDocument(QJsonObject{{QStringLiteral("alg"), QStringLiteral("HS256")},
                                                        {QStringLiteral("typ"), QStringLiteral("JWT")}})
                                  .toJson(QJsonDocument::Compact)
                                  .toBase64(kB64);
    const QByteArray payload = QJsonDocument(claims).toJson(QJsonDocument::Compact).toBase64(kB64);
    const QByteArray signingInput = header + '.' + payload;
    return signingInput + '.' + mac(signingInput, secret);
}

JwtCheck verifyJwt(const QByteArray &token, const QByteArray &secret, qint64 nowSecs)
{
    JwtCheck check;
    const QList<QByteArray> parts = token.split('.');
    if (parts.size() != 3)
        return check;
    const auto headerBytes = QByteArray::fromBase64Encoding(parts[0], kB64);
    const auto payloadBytes = QByteArray::fromBase64Encoding(parts[1], kB64);
    if (!headerBytes || !payloadBytes)
        return check;
    const QJsonDocument header = QJsonDocument::fromJson(*headerBytes);
    const QJsonDocument payload = QJsonDocument::fromJson(*payloadBytes);
    if (!header.isObject() || !payload.isObject())
        return check;
    if (header.object().value(QStringLiteral("alg")).toString() != QLatin1String("HS256")) {
        check.failure = JwtFailure::BadSignature;
        return check;
    }
    if (!constantTimeEqual(mac(parts[0] + '.' + parts[1], secret), parts[2])) {
        check.failure = JwtFailure::BadSignature;
        return check;
    }
    const QJsonObject claims = payload.object();
    const QJsonValue exp = claims.value(QStringLiteral("exp"));
    if (exp.isDouble() && qint64(exp.toDouble()) <= nowSecs) {
        check.failure = JwtFailure::Expired;
        check.expiredForSecs = nowSecs - qint64(exp.toDouble());
        return check;
    }
    const QJsonValue nbf = claims.value(QStringLiteral("nbf"));
    if (nbf.isDouble() && qint64(nbf.toDouble()) > nowSecs) {
        check.failure = JwtFailure::NotYetValid;
        return check;
    }
    check.claims = claims;
    return check;
}

} // namespace kv::devbackend
