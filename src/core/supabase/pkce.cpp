#include "supabase/pkce.h"

#include <QCryptographicHash>
#include <QRandomGenerator>

namespace kv::supabase {

QString generateCodeVerifier()
{
    static const char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-._~";
    constexpr int kAlphabetSize = int(sizeof(alphabet)) - 1;
    constexpr int kLength = 56;
    QString out;
    out.reserve(kLength);
    QRandomGenerator *rng = QRandomGenerator::system();
    for (int i = 0; i < kLength; ++i)
        out += QLatin1Char(alphabet[rng->bounded(kAlphabetSize)]);
    return out;
}

QString codeChallenge(const QString &verifier)
{
    const QByteArray digest = QCryptographicHash::hash(verifier.toUtf8(), QCryptographicHash::Sha256);
    return QString::fromLatin1(digest.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals));
}

} // namespace kv::supabase
