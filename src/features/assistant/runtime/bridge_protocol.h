#pragma once

#include <QByteArray>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace kv::assistant {

// The wire format shared by the local bridge and its clients: plain HTTP/1.1, the token in the query
// parameter "t", text answers, and a server-sent event stream of numbered JSON events.
namespace bridge {

inline constexpr char kTokenParam[] = "t";
inline constexpr int kKeptEvents = 40;
inline constexpr qint64 kPingIntervalMs = 15000;
inline constexpr int kPadLength = 262144;

// ":" + 262,144 "x" + "\n\n": sent after every event so that buffering proxies pass it on at once.
// Built once and shared.
const QByteArray &flushPad();

inline constexpr char kConnected[] = ": connected\n\n";
inline constexpr char kPing[] = ": ping\n\n";

// The text form of a JSON value, as both sides read loosely typed fields: a string as it is, a number
// as JSON writes it, true/false, objects and arrays as compact JSON; null and undefined as "".
QString textForm(const QJsonValue &value);

// `text` as a JSON string literal, quotes included.
QByteArray jsonString(const QString &text);

// One reply event, as the bridge writes it: its fields in the order type, text, conv, ctxLost (when
// set), ctxUsed and ctxWindow (when known), seq.
struct ReplyEvent
{
    QString text;
    QString conv;
    bool ctxLost = false;
    std::optional<qint64> ctxUsed;
    std::optional<qint64> ctxWindow;
};
QByteArray replyJson(const ReplyEvent &event, qint64 seq);
// "data: " + json + "\n\n" + the flush pad.
QByteArray eventWireText(const QByteArray &json);

// Random values from the system's secure source: 24 bytes as 48 lower-case hex digits, and a
// version-4 UUID in its 8-4-4-4-12 lower-case form.
QString randomToken();
QString randomUuidV4();

// Compares a presented token with the bridge's own in time independent of where they differ.
bool tokensEqual(const QByteArray &presented, const QByteArray &expected);

} // namespace bridge

} // namespace kv::assistant
