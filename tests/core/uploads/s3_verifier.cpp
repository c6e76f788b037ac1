#include "s3_verifier.h"

#include "services/uploads/sigv4.h"

namespace kv::test {

QString verifyS3Request(const CannedHttpServer::Request &request, const QString &accessKey,
                        const QString &secretKey, const QString &region)
{
    kv::sigv4::Received received;
    received.method = request.method;
    const qsizetype q = request.target.indexOf('?');
    received.canonicalUri = q < 0 ? request.target : request.target.left(q);
    received.canonicalQuery = q < 0 ? QByteArray() : request.target.mid(q + 1);
    received.headers = request.headers;
    received.bodyHash = kv::sigv4::sha256Hex(request.body);
    const kv::sigv4::Verdict verdict = kv::sigv4::verify(received, {accessKey, secretKey, region});
    return verdict.ok() ? QString() : QString::fromLatin1(verdict.code);
}

} // namespace kv::test
