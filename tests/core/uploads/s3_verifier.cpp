#include "s3_verifier.h"

#include "services/uploads/sigv4.h"

#include <QRegularExpression>

namespace kv::test {

QString verifyS3Request(const CannedHttpServer::Request &request, const QString &accessKey,
                        const QString &secretKey, const QString &region)
{
    static const QRegularExpression auth(QStringLiteral(
        "^AWS4-HMAC-SHA256 Credential=([^/]+)/(\\d{8})/([^/]+)/s3/aws4_request, ?SignedHeaders=([a-z0-9;-]+), ?"
        "Signature=([0-9a-f]{64})$"));
    const auto m = auth.match(QString::fromLatin1(request.headers.value("authorization")));
    if (!m.hasMatch())
        return QStringLiteral("malformed Authorization");
    if (m.captured(1) != accessKey)
        return QStringLiteral("unknown access key");
    if (m.captured(3) != region)
        return QStringLiteral("wrong region");
    const QByteArray date = request.headers.value("x-amz-date");
    if (!date.startsWith(m.captured(2).toLatin1()))
        return QStringLiteral("x-amz-date outside the credential scope");
    const QByteArray payloadHash = request.headers.value("x-amz-content-sha256");
    if (payloadHash != kv::sigv4::sha256Hex(request.body))
        return QStringLiteral("payload hash does not match the body");

    kv::sigv4::Request received;
    received.method = request.method;
    const qsizetype q = request.target.indexOf('?');
    received.canonicalUri = q < 0 ? request.target : request.target.left(q);
    received.canonicalQuery = q < 0 ? QByteArray() : request.target.mid(q + 1);
    const QStringList signedHeaders = m.captured(4).split(QLatin1Char(';'));
    for (const QString &name : signedHeaders) {
        if (!request.headers.contains(name.toLatin1()))
            return QStringLiteral("signed header %1 missing").arg(name);
        received.headers.append({name.toLatin1(), request.headers.value(name.toLatin1())});
    }
    if (!signedHeaders.contains(QStringLiteral("host")))
        return QStringLiteral("host not signed");
    received.payloadHash = payloadHash;
    const auto expected = kv::sigv4::sign(received, {accessKey, secretKey, region}, date);
    if (expected.signature != m.captured(5).toLatin1())
        return QStringLiteral("SignatureDoesNotMatch");
    return {};
}

} // namespace kv::test
