#pragma once

#include <QDateTime>
#include <QJsonValue>
#include <QString>

#include <optional>

namespace kv {

// "Tên sự kiện, Thời gian và Địa điểm đã thay đổi"; "Sự kiện đã được cập nhật" without a known key.
QString calendarUpdatedSubtitle(const QJsonValue &changed);
// "09:00–10:30 14/03", "14/03 – 16/03/2025" (all day), "14/03/2025" (all day, one day); "" without a start.
QString calendarWhenText(const std::optional<QDateTime> &start, const std::optional<QDateTime> &end, bool allDay);
// "09:00–10:30", or "09:00" without an end.
QString calendarTimeOnly(const QDateTime &start, const std::optional<QDateTime> &end);

} // namespace kv
