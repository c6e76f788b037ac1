/*
 * Produces the Authorization header value for AWS Signature Version 4 and checks a received one
 * the way a store does. sign() turns the request into canonical text, hashes that into the string
 * to sign, and signs it with a key derived from the secret, day, region and service. verify()
 * stops at the first check that fails; otherwise it rebuilds the request from what arrived and
 * runs the same sign() over it, so both directions share one canonical form. sign() takes the path
 * and payload hash as given, so encodePath() and the hashing of the body come first.
 */
#include "services/uploads/sigv4.h"

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>
#include <QRegularExpression>
#include <QTimeZone>

#include <algorithm>

namespace kv::sigv4 {

namespace {

QByteArray hmac(const QByteArray &key, const QByteArray &message)
{
    // Qt takes the message before the key, the reverse of this helper's order; swapping them would
    // still compile and give a wrong digest.
    return QMessageAuthenticationCode::hash(message, key, QCryptographicHash::Sha256);
}

bool isUnreserved(char c)
{
    // Explicit ASCII ranges keep the result independent of the locale, and no byte of a multi-byte
    // UTF-8 character falls in them.
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '_'
           || c == '.' || c == '~';
}

// A header value as Signature Version 4 signs it: trimmed, with every run of spaces inside it
// collapsed to one space.
QByteArray canonicalHeaderValue(const QByteArray &value)
{
    const QByteArray trimmed = value.trimmed();
    QByteArray out;
    out.reserve(trimmed.size());
    for (const char c : trimmed) {
        // Leading spaces are already gone, so this only shortens inner runs: "a   b" becomes "a
        // b".
        if (c == ' ' && out.endsWith(' '))
            continue;
        out.append(c);
    }
    return out;
}

} // namespace

QByteArray amzDate(const QDateTime &when)
{
    // The Z is a quoted literal that the format adds whatever the zone, so the moment must be
    // converted first: 02:00:00 at UTC+2 gives T000000Z.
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
            // Where char is signed, a byte from 0x80 up is negative and would index outside hex
            // without this cast. "é" is C3 A9 in UTF-8 and gives "%C3%A9". A "%" gives "%25", so a
            // path must be encoded only once.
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
        headers.append({name.toLower().trimmed(), canonicalHeaderValue(value)});
    // Sorting has to follow the lower-casing, because the canonical order is that of the
    // lower-case names; signedHeaders is then built in the same order.
    std::sort(headers.begin(), headers.end(), [](const auto &a, const auto &b) { return a.first < b.first; });

    Signature s;
    QByteArray canonicalHeaders;
    for (const auto &[name, value] : headers) {
        canonicalHeaders += name + ':' + value + '\n';
        if (!s.signedHeaders.isEmpty())
            s.signedHeaders += ';';
        s.signedHeaders += name;
    }

    // Every header line already ends in a newline, so the one added after canonicalHeaders makes
    // the blank line that the format requires.
    s.canonicalRequest = request.method + '\n' + request.canonicalUri + '\n' + request.canonicalQuery + '\n'
                         + canonicalHeaders + '\n' + s.signedHeaders + '\n' + request.payloadHash;

    // "20130524T000000Z" gives the day "20130524"; with region us-east-1 and service s3 the scope
    // is "20130524/us-east-1/s3/aws4_request".
    const QByteArray dateStamp = amzDate.left(8);
    const QByteArray region = credentials.region.toUtf8();
    const QByteArray service = credentials.service.toUtf8();
    const QByteArray scope = dateStamp + '/' + region + '/' + service + "/aws4_request";
    s.stringToSign = "AWS4-HMAC-SHA256\n" + amzDate + '\n' + scope + '\n' + sha256Hex(s.canonicalRequest);

    // Each raw digest is the key of the next step, in the order of the scope's parts; only the
    // final signature becomes hex.
    QByteArray key = hmac("AWS4" + credentials.secretAccessKey.toUtf8(), dateStamp);
    key = hmac(key, region);
    key = hmac(key, service);
    key = hmac(key, "aws4_request");
    s.signature = hmac(key, s.stringToSign).toHex();

    s.authorization = "AWS4-HMAC-SHA256 Credential=" + credentials.accessKeyId.toUtf8() + '/' + scope
                      + ", SignedHeaders=" + s.signedHeaders + ", Signature=" + s.signature;
    return s;
}

Verdict verify(const Received &request, const Credentials &credentials, const QDateTime &now, qint64 maxSkewSecs)
{
    const auto refuse = [](const char *code, const QString &detail) { return Verdict{QByteArray(code), detail}; };
    const QByteArray authorization = request.headers.value("authorization");
    if (authorization.isEmpty())
        return refuse("AccessDenied", QStringLiteral("no Authorization header"));
    static const QRegularExpression pattern(QStringLiteral(
        "^AWS4-HMAC-SHA256 Credential=([^/]+)/(\\d{8})/([^/]+)/([^/]+)/aws4_request, ?SignedHeaders=([a-z0-9;-]+), ?"
        "Signature=([0-9a-f]{64})$"));
    const auto m = pattern.match(QString::fromLatin1(authorization));
    if (!m.hasMatch())
        return refuse("AuthorizationHeaderMalformed", QStringLiteral("malformed Authorization"));
    if (m.captured(1) != credentials.accessKeyId)
        return refuse("InvalidAccessKeyId", QStringLiteral("unknown access key"));
    if (m.captured(3) != credentials.region || m.captured(4) != credentials.service)
        return refuse("AuthorizationHeaderMalformed", QStringLiteral("wrong region or service in the credential scope"));
    const QStringList signedHeaders = m.captured(5).split(QLatin1Char(';'));
    if (!signedHeaders.contains(QStringLiteral("host")) || !signedHeaders.contains(QStringLiteral("x-amz-date")))
        return refuse("AccessDenied", QStringLiteral("host and x-amz-date must be signed"));

    const QByteArray date = request.headers.value("x-amz-date");
    const QDateTime signedAt = QDateTime::fromString(QString::fromLatin1(date), QStringLiteral("yyyyMMdd'T'HHmmss'Z'"));
    if (date.size() != 16 || !signedAt.isValid())
        return refuse("AccessDenied", QStringLiteral("missing or malformed x-amz-date"));
    // sign() takes the day of the scope from x-amz-date, so a different day in the Credential is
    // refused here rather than showing up as a signature mismatch.
    if (!date.startsWith(m.captured(2).toLatin1()))
        return refuse("AuthorizationHeaderMalformed", QStringLiteral("x-amz-date outside the credential scope"));
    if (now.isValid()) {
        // fromString() reads the quoted Z as plain text and yields local time. Setting the zone
        // keeps the clock reading and declares it UTC, where a conversion would shift it.
        QDateTime utc = signedAt;
        utc.setTimeZone(QTimeZone::utc());
        // The limit holds in both directions and is inclusive: with 900 seconds, a difference of
        // 900 passes and 901 is refused.
        if (qAbs(utc.secsTo(now)) > maxSkewSecs)
            return refuse("RequestTimeTooSkewed", QStringLiteral("x-amz-date too far from the current time"));
    }
    const QByteArray payloadHash = request.headers.value("x-amz-content-sha256");
    if (payloadHash != request.bodyHash)
        return refuse("XAmzContentSHA256Mismatch", QStringLiteral("payload hash does not match the body"));

    Request received;
    received.method = request.method;
    received.canonicalUri = request.canonicalUri;
    received.canonicalQuery = request.canonicalQuery;
    for (const QString &name : signedHeaders) {
        const QByteArray key = name.toLatin1();
        // A listed header that did not arrive is refused by name instead of being signed as an
        // empty value. Headers that arrived but are not listed have no part in the signature.
        if (!request.headers.contains(key))
            return refuse("AccessDenied", QStringLiteral("signed header %1 missing").arg(name));
        received.headers.append({key, request.headers.value(key)});
    }
    received.payloadHash = payloadHash;
    const Signature expected = sign(received, credentials, date);
    if (expected.signature != m.captured(6).toLatin1())
        return refuse("SignatureDoesNotMatch", QStringLiteral("signature does not match"));
    return {};
}

} // namespace kv::sigv4
