#pragma once

#include "canned_http_server.h"

#include <QByteArray>
#include <QString>

namespace kv::test {

// Checks a received PUT the way an S3-compatible store does: the Authorization header's credential
// scope and signed headers, the payload hash against the body, and the Signature Version 4 recomputed
// from the request as it arrived. Returns an empty string when the request is authentic, otherwise
// what is wrong.
QString verifyS3Request(const CannedHttpServer::Request &request, const QString &accessKey,
                        const QString &secretKey, const QString &region);

} // namespace kv::test
