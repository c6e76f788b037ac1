#pragma once

#include <QByteArray>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QPair>
#include <QString>

namespace kv::sigv4 {

// AWS Signature Version 4 for one request, header-based ("AWS4-HMAC-SHA256").
struct Request
{
    QByteArray method;                          // "PUT"
    QByteArray canonicalUri;                    // already encoded: see encodePath()
    QByteArray canonicalQuery;                  // already canonical; empty when none
    QList<QPair<QByteArray, QByteArray>> headers; // the signed headers; names are lower-cased and sorted,
                                                  // values trimmed with runs of spaces collapsed, here
    QByteArray payloadHash;                     // lower-case hex SHA-256 of the body (or "UNSIGNED-PAYLOAD")
};

struct Credentials
{
    QString accessKeyId;
    QString secretAccessKey;
    QString region;
    QString service = QStringLiteral("s3");
};

struct Signature
{
    QByteArray canonicalRequest;
    QByteArray stringToSign;
    QByteArray signedHeaders; // "content-type;host;…"
    QByteArray signature;     // lower-case hex
    QByteArray authorization; // the Authorization header value
};

// "20130524T000000Z" for a moment (taken in UTC).
QByteArray amzDate(const QDateTime &when);

// Each segment URI-encoded the S3 way (unreserved characters kept, everything else %XX upper-case),
// "/" separators kept.
QByteArray encodePath(const QString &path);

QByteArray sha256Hex(const QByteArray &data);

// Signs at amzDate (as amzDate() gives it). The x-amz-date header, if signed, must carry the same.
Signature sign(const Request &request, const Credentials &credentials, const QByteArray &amzDate);

// A header-signed request as a store received it.
struct Received
{
    QByteArray method;
    QByteArray canonicalUri;               // the path as encodePath() gives it
    QByteArray canonicalQuery;             // empty when none
    QHash<QByteArray, QByteArray> headers; // names in lower case
    QByteArray bodyHash;                   // sha256Hex() of the body as received
};

// The store's judgement of a request: an empty code when it is authentic, otherwise the S3 error code
// ("AccessDenied", "AuthorizationHeaderMalformed", "InvalidAccessKeyId", "XAmzContentSHA256Mismatch",
// "RequestTimeTooSkewed", "SignatureDoesNotMatch") and a line saying what is wrong.
struct Verdict
{
    QByteArray code;
    QString detail;
    bool ok() const { return code.isEmpty(); }
};

// Checks a request the way an S3-compatible store does: the Authorization header's credential scope and
// signed headers (host and x-amz-date among them), the payload hash against the body, the signature
// recomputed from the request as it arrived and, when `now` is valid, that x-amz-date lies within
// maxSkewSecs of it. `credentials` are the store's own (access key id, secret, region, service).
Verdict verify(const Received &request, const Credentials &credentials, const QDateTime &now = {},
               qint64 maxSkewSecs = 15 * 60);

} // namespace kv::sigv4
