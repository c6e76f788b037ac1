#pragma once

#include "supabase/http_client.h"
#include "utils/result.h"

#include <QByteArray>
#include <QNetworkRequest>

#include <QCoro/QCoroTask>

#include <functional>

class QIODevice;
class QNetworkAccessManager;

namespace kv {

// Time limits of one request on the process clock; 0 means no limit for that phase.
struct TransferTimeouts
{
    qint64 connectMs = 0; // until the body starts going out (without a body: connect + receive
                          // until the answer begins)
    qint64 sendMs = 0;    // for the whole body, from its first byte
    qint64 receiveMs = 0; // until the answer begins, and then between its chunks
};

using TransferProgress = std::function<void(qint64 sent, qint64 total)>;

// Sends one request through nam and waits for the whole answer. Any HTTP status is an answer here;
// a request that got none (refused, reset, TLS, aborted) fails with Error::Kind::Network, one that ran
// out of time with Error::Kind::Timeout. The body is either device (not owned; it must stay open
// until the task ends and is read as a stream) or, when device is null, bytes.
QCoro::Task<Result<supabase::HttpResponse>> sendRequest(QNetworkAccessManager &nam, QNetworkRequest request,
                                                        QByteArray method, QIODevice *device,
                                                        QByteArray bytes, TransferTimeouts timeouts,
                                                        TransferProgress onUpload = {});

} // namespace kv
