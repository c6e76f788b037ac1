#include "services/uploads/sigv4.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QTimeZone>

#include <algorithm>

namespace kv::sigv4 {

namespace {

QByteArray hmac(const QByteArray &key, const QByteArray &message)
{
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256);
}

bool isUnreserved(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'
           || c == '.' || c == '~';
}

} // namespace

QByteArray amzDate(const QDateTime &when)
{
    return when.toTimeZone(QTimeZone::utc()).toString(QStringLiteral("yyyyMMdd'T'HHmmss'Z'")).toLatin1();
}

QByteArray encodePath(const QString &path)
{
    static const char hex[] = "0123456789ABCDEF";
    QByteArray out;
    const QByteArray utf8 = path.toUtf8();
    out.reserve(utf8.size());
    for (const char c : utf8) {
        if (c == '/' || isUnreserved(c)) {
            out.append(c);
        } else {
            const auto b = static_cast<unsigned char>(c);
            out.append('%');
            out.append(hex[b >> 4]);
            out.append(hex[b & 0xF]);
        }
    }
    return out;
}

QByteArray sha256Hex(const QByteArray &data)
{
    return QCryptographicHash::hash(data, QCryptographicHash::Sha256).toHex();
}

Signature sign(const Request &request, const Credentials &credentials, const QByteArray &amzDate)
{
    QList<QPair<QByteArray, QByteArray>> headers;
    for (const auto &[name, value] : request.headers)
        headers.append({name.toLower().trimmed(), value.trimmed()});
    std::sort(headers.begin(), headers.end(), [](const auto &a, const auto &b) { return a.first < b.first; });

    Signature s;
    QByteArray canonicalHeaders;
    for (const auto &[name, value] : headers) {
        canonicalHeaders += name + ':' + value + '\n';
        if (!s.signedHeaders.isEmpty())
            s.signedHeaders += ';';
        s.signedHeaders += name;
    }

    s.canonicalRequest = request.method + '\n' + request.canonicalUri + '\n' + request.canonicalQuery + '\n'
                         + canonicalHeaders + '\n' + s.signedHeaders + '\n' + request.payloadHash;

    const QByteArray dateStamp = amzDate.left(8);
    const QByteArray region = credentials.region.toUtf8();
    const QByteArray service = credentials.service.toUtf8();
    const QByteArray scope = dateStamp + '/' + region + '/' + service + "/aws4_request";
    s.stringToSign = "AWS4-HMAC-SHA256\n" + amzDate + '\n' + scope + '\n' + sha256Hex(s.canonicalRequest);

    QByteArray key = hmac("AWS4" + credentials.secretAccessKey.toUtf8(), dateStamp);
    key = hmac(key, region);
    key = hmac(key, service);
    key = hmac(key, "aws4_request");
    s.signature = hmac(key, s.stringToSign).toHex();

    s.authorization = "AWS4-HMAC-SHA256 Credential=" + credentials.accessKeyId.toUtf8() + '/' + scope
                      + ", SignedHeaders=" + s.signedHeaders + ", Signature=" + s.signature;
    return s;
}

} // namespace kv::sigv4
