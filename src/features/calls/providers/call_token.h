#pragma once

#include "utils/result.h"

#include <QString>

#include <QCoro/QCoroTask>

namespace kv {

// The media channel's token and this user's uid in it, from the Edge Function "agora-token".
struct CallToken
{
    QString token;
    qint64 uid = 0;
};

// Asks "agora-token" with {"channel", "device_id"} as the signed-in user. The request is aborted after
// `timeoutMs` on the program's clock. An answer without a non-empty text "token" and a numeric "uid" is an
// error "Không lấy được token Agora: <answer>".
QCoro::Task<Result<CallToken>> fetchCallToken(QString channel, qint64 timeoutMs = 15000);

} // namespace kv
