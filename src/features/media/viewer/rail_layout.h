#pragma once

#include "features/media/models/media_window_payload.h"

#include <QDateTime>
#include <QList>
#include <QString>

namespace kv::media_rail {

// Fixed row heights of the thumbnail rail, on which the offset estimate relies.
constexpr int kTopSpace = 10;
constexpr int kHeaderHeight = 34;
constexpr int kItemHeight = 134;

// "Hôm nay", "Hôm qua", or the date as "dd/MM/yyyy" (also for days ahead of `now`).
QString dayHeader(const QDateTime &moment, const QDateTime &now);
// "HH:mm · " and the day label.
QString timeLabel(const QDateTime &moment, const QDateTime &now);

// One row of the rail: a day label, or an item by its index.
struct RailRow
{
    QString header; // empty for an item row
    int itemIndex = -1;
    bool operator==(const RailRow &) const = default;
};

// A header before the first item and before every item whose label differs from the header above.
QList<RailRow> railRows(const QList<MediaWindowItem> &items, const QDateTime &now);
// The top of the shown item's row: 10, plus 34 per header and 134 per item above it.
int estimateRailOffset(const QList<MediaWindowItem> &items, int index, const QDateTime &now);

} // namespace kv::media_rail
