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

// A time as written back into JSON: UTC with milliseconds ("2025-03-05T08:00:00.000Z").
QString wireTimeText(const QDateTime &time);

} // namespace kv
