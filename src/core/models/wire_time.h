#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace kv {

// Times as the backend sends them: ISO-8601 text such as "2025-03-01T01:07:13.123457+00:00". A blank may
// stand for the "T", the fraction may have any number of digits (kept to the millisecond) and the offset
// may be "Z", "+HH", "+HHMM" or "+HH:MM"; a text without an offset is a local time. A date alone is
// midnight local time. The result is in local time; none for anything that is not such a text.
std::optional<QDateTime> parseWireTime(const QString &text);
std::optional<QDateTime> parseWireTime(const QJsonValue &value);

// The same text as milliseconds since the epoch, without going through the local time zone (each
// conversion of a local QDateTime asks the zone again). None for a text without an offset (local) and
// for anything parseWireTime refuses.
std::optional<qint64> wireTimeEpochMs(const QString &text);

// A time as written back into JSON: UTC with milliseconds ("2025-03-05T08:00:00.000Z").
QString wireTimeText(const QDateTime &time);

} // namespace kv
