#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

namespace kv {

// The range of a leave in local time: "08:00–10:30 14/03" for hourly types on one day, "14/03 (1 ngày)",
// "14/03 – 15/03 (2 ngày)" for whole days (without a day count, the dates alone); "" without both ends.
QString leaveRangeText(const std::optional<QDateTime> &start, const std::optional<QDateTime> &end, bool hourly,
                       std::optional<double> days);

} // namespace kv
