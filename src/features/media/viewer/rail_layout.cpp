/*
 * Turns the window's items into the rail's rows and estimates how far down one of them sits. Both
 * loops follow one rule, a day header wherever the label differs from the one above, and have to
 * change together or the estimate drifts from the rows.
 */
#include "features/media/viewer/rail_layout.h"

namespace kv::media_rail {

QString dayHeader(const QDateTime &moment, const QDateTime &now)
{
    // Calendar days in local time, not spans of 24 hours: 23:59 seen at 00:01 already counts as
    // one day back.
    const qint64 days = moment.toLocalTime().date().daysTo(now.toLocalTime().date());
    if (days == 0)
        return QStringLiteral("Hôm nay");
    if (days == 1)
        return QStringLiteral("Hôm qua");
    return moment.toLocalTime().toString(QStringLiteral("dd/MM/yyyy"));
}

QString timeLabel(const QDateTime &moment, const QDateTime &now)
{
    return moment.toLocalTime().toString(QStringLiteral("HH:mm")) + QStringLiteral(" · ") + dayHeader(moment, now);
}

QList<RailRow> railRows(const QList<MediaWindowItem> &items, const QDateTime &now)
{
    QList<RailRow> rows;
    QString previous;
    for (int i = 0; i < items.size(); ++i) {
        const QString label = dayHeader(items.at(i).createdAtDate(), now);
        if (i == 0 || label != previous) {
            rows.append(RailRow{label, -1});
            previous = label;
        }
        rows.append(RailRow{QString(), i});
    }
    return rows;
}

int estimateRailOffset(const QList<MediaWindowItem> &items, int index, const QDateTime &now)
{
    // With two items of today and one of yesterday, index 2 gives 10 + 34 + 134 + 134 + 34 = 346.
    int offset = kTopSpace;
    std::optional<QString> previous;
    for (int k = 0; k < index && k < items.size(); ++k) {
        const QString label = dayHeader(items.at(k).createdAtDate(), now);
        if (label != previous) {
            offset += kHeaderHeight;
            previous = label;
        }
        offset += kItemHeight;
    }
    if (index >= 0 && index < items.size() && dayHeader(items.at(index).createdAtDate(), now) != previous)
        offset += kHeaderHeight;
    return offset;
}

} // namespace kv::media_rail
