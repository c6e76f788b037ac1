#pragma once

#include <QString>

#include <optional>

namespace kv::devbackend {

// Timestamps the way Postgres writes timestamptz in JSON: UTC, microseconds, trailing zeros of the fraction
// dropped ("2025-03-05T08:00:00.123456+00:00", "2025-03-05T08:00:00+00:00").

qint64 nowMicros();
QString formatTimestamp(qint64 micros);
QString nowTimestamp();
// Accepts a date, or date and time with "T" or a blank, optional fraction and optional offset (Z, +HH, +HH:MM,
// +HHMM). Without an offset the time is read as UTC.
std::optional<qint64> parseTimestamp(const QString &text);

} // namespace kv::devbackend
