#pragma once

#include "utils/result.h"

#include <QByteArray>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <functional>

namespace kv::media_fetch {

// Fetches of the media window. Only https is fetched (plain http only to the loopback interface, and only
// once allowed, for local test servers and the local backend); never file:, data: or other schemes, also
// not after a redirect. A fetch fails after 30 s without data and, given a limit, once the body grows
// beyond it.
constexpr qint64 kNoDataLimitMs = 30000;

bool isAllowed(const QUrl &url);
void setLoopbackHttpAllowed(bool allowed);
bool loopbackHttpAllowed();
// Plain http to the loopback interface is allowed only when the deployment itself keeps its files there
// (the local backend stand-in): its object store's public base or the backend is a loopback http URL.
void allowLoopbackHttpForLocalDeployment();

// Streams the body of a 200 answer into `sink` (false from the sink ends the fetch as a failure);
// `onChunk` is called after each piece that arrived. maxBytes 0: no limit.
QCoro::Task<Result<void>> fetch(QUrl url, std::function<bool(const QByteArray &)> sink, qint64 maxBytes = 0,
                                std::function<void()> onChunk = {});
// The whole body in memory; for bodies under `maxBytes` only.
QCoro::Task<Result<QByteArray>> fetchBytes(QUrl url, qint64 maxBytes);

// Streams the body into "<target>.part" and renames it to `target` once complete; a failure leaves
// neither file behind.
QCoro::Task<Result<void>> fetchToFile(QUrl url, QString target);

} // namespace kv::media_fetch
