#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

namespace kv::assistant {

// The head of one HTTP/1.1 request to the bridge, read within fixed bounds.
struct BridgeRequestHead
{
    QByteArray method;
    QString path;                    // percent-decoded
    QByteArray token;                // the query parameter "t", percent-decoded; empty when missing
    bool hasToken = false;
    std::optional<QString> since;    // the query parameter "since", as given
    qint64 contentLength = 0;
    bool chunked = false;
};

namespace bridge {

inline constexpr qsizetype kMaxHeadBytes = 16 * 1024;
inline constexpr qint64 kMaxBodyBytes = 32LL * 1024 * 1024;
inline constexpr qint64 kRequestDeadlineMs = 30000;

// Where the head ends in `buffer` (the index just past the blank line), or -1 while it is incomplete.
qsizetype headEnd(const QByteArray &buffer);
// Parses a complete head (request line and header lines); nullopt when it is malformed.
std::optional<BridgeRequestHead> parseHead(const QByteArray &head);

// The start of a plain-text answer: status line and headers for a body of `bodySize` bytes.
QByteArray textResponse(int status, const QByteArray &body);
// The head of an event-stream answer.
QByteArray streamResponseHead();

} // namespace bridge

} // namespace kv::assistant
