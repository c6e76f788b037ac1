#pragma once

#include <QByteArray>
#include <QDateTime>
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
    QList<QPair<QByteArray, QByteArray>> headers; // the signed headers; names are lower-cased and sorted here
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

} // namespace kv::sigv4
