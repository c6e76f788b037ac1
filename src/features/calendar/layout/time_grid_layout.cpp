/*
 * Works out where events sit in a day column and which times a click or a pick stands for.
 * layoutOverlaps comes first and gives each occurrence a column; eventBlock then turns one such
 * placement into pixels for one day. As a pixel is a minute, slotAt and initialScrollY need no
 * scale between y and time.
 */
#include "features/calendar/layout/time_grid_layout.h"

#include <algorithm>

namespace kv {

namespace {

constexpr int kDayMinutes = 1440;
constexpr qreal kGap = 2;

// Gives one cluster its columns; it must arrive sorted by start, since `columnEnds` keeps just the
// latest end per column. With 09:00–10:00, 09:30–11:00 and 10:00–10:30, the third goes back into
// column 0 and all three get a column count of 2.
void closeCluster(const QList<EventOccurrence> &cluster, QList<OverlapPlacement> &out)
{
    QList<qint64> columnEnds;
    QList<int> columnOf;
    columnOf.reserve(cluster.size());
    for (const EventOccurrence &o : cluster) {
        int column = -1;
        for (int c = 0; c < columnEnds.size(); ++c) {
            if (columnEnds[c] <= o.startMs()) {
                column = c;
                break;
            }
        }
        if (column < 0) {
            column = int(columnEnds.size());
            columnEnds.append(o.endMs());
        } else {
            columnEnds[column] = o.endMs();
        }
        columnOf.append(column);
    }
    // A second pass, because the column count is known only once the whole cluster is placed.
    for (int i = 0; i < cluster.size(); ++i)
        out.append(OverlapPlacement{cluster[i], columnOf[i], int(columnEnds.size())});
}

} // namespace

QList<OverlapPlacement> layoutOverlaps(QList<EventOccurrence> occurrences)
{
    QList<OverlapPlacement> out;
    if (occurrences.isEmpty())
        return out;
    // Stable, so occurrences with equal starts keep their given order and do not swap columns.
    std::stable_sort(occurrences.begin(), occurrences.end(),
                     [](const EventOccurrence &a, const EventOccurrence &b) { return a.startMs() < b.startMs(); });
    QList<EventOccurrence> cluster{occurrences.first()};
    qint64 clusterEnd = occurrences.first().endMs();
    for (qsizetype i = 1; i < occurrences.size(); ++i) {
        const EventOccurrence &o = occurrences[i];
        if (o.startMs() >= clusterEnd) {
            closeCluster(cluster, out);
            cluster = {o};
            clusterEnd = o.endMs();
        } else {
            cluster.append(o);
            // A long occurrence holds the cluster open past shorter ones: after 09:00–12:00 and
            // 09:30–10:00, one at 11:00 still joins.
            clusterEnd = std::max(clusterEnd, o.endMs());
        }
    }
    closeCluster(cluster, out);
    return out;
}

EventBlock eventBlock(const OverlapPlacement &placement, QDate day, qreal columnWidth,
                      const QHash<QString, CalendarEvent> &events)
{
    const QDateTime midnight(day, QTime(0, 0), Qt::LocalTime);
    const qint64 dayStartMs = midnight.toMSecsSinceEpoch();
    const qint64 dayEndMs = midnight.addDays(1).toMSecsSinceEpoch();
    // Rounds down on both sides of midnight: 1 ms before the day is minute -1, where plain
    // division would give 0.
    const auto wholeMinutes = [dayStartMs](qint64 ms) {
        const qint64 d = ms - dayStartMs;
        return d >= 0 ? d / 60000 : -((-d + 59999) / 60000);
    };
    // Cuts the occurrence to this day: 22:00–02:00 covers 1320 to 1440 on the first day and 0 to
    // 120 on the next. An end before the start becomes a zero span, which the minimum height of 16
    // keeps visible.
    const qint64 s = std::clamp<qint64>(wholeMinutes(placement.at.startMs()), 0, kDayMinutes - 1);
    qint64 e = placement.at.endMs() > dayEndMs ? kDayMinutes : wholeMinutes(placement.at.endMs());
    e = std::clamp<qint64>(e, s, kDayMinutes);
    const qreal h = std::max<qreal>(qreal(e - s), 16);
    const int n = std::max(1, placement.columns);
    // Two columns in 100 pixels are 49 wide each, the second at x = 51.
    const qreal w = std::clamp<qreal>((columnWidth - (n - 1) * kGap) / n, 0, std::max<qreal>(columnWidth, 0));

    EventBlock b;
    b.x = placement.column * (w + kGap);
    b.y = qreal(s);
    b.width = w;
    b.height = h;
    b.compact = w < 70 || h < 30;
    b.titleLines = h > 50 ? 2 : 1;
    b.eventId = placement.at.eventId();
    b.color = eventColor(b.eventId);
    const auto it = events.constFind(b.eventId);
    b.title = it != events.cend() ? it->title() : QStringLiteral("Sự kiện");
    b.timeText = placement.at.start().toString(QStringLiteral("HH:mm"));
    return b;
}

std::pair<QDateTime, QDateTime> slotAt(QDate day, qreal y)
{
    // 1410 is the top of the last slot, so a y below the column still picks slot 47. A y of 95
    // gives slot 3, 01:30–02:00.
    const qreal clamped = std::clamp<qreal>(y, 0, 1410);
    const int slot = int(clamped / 30);
    const QDateTime start = QDateTime(day, QTime(0, 0), Qt::LocalTime).addSecs(qint64(slot) * 30 * 60);
    return {start, start.addSecs(30 * 60)};
}

std::pair<QDateTime, QDateTime> quickCreateStartPicked(const QDateTime &start, const QDateTime &end, const QDateTime &picked)
{
    // With 09:00–10:30 and a pick of 23:30, the 90 minutes are kept and the end is 01:00 the next
    // day.
    const qint64 keep = end > start ? start.msecsTo(end) : qint64(30) * 60'000;
    return {picked, picked.addMSecs(keep)};
}

QDateTime quickCreateEndPicked(const QDateTime &start, const QDateTime &picked)
{
    return picked > start ? picked : start.addSecs(30 * 60);
}

qreal initialScrollY(const QList<QDate> &days, const QDateTime &now, qreal maxExtent)
{
    const QDateTime local = now.toLocalTime();
    // At 14:20 the grid opens at hour 12, y = 720; before 02:00 it opens at the top.
    const int hour = days.contains(local.date()) ? std::clamp(local.time().hour() - 2, 0, 22) : 8;
    return std::clamp<qreal>(hour * 60.0, 0, std::max<qreal>(maxExtent, 0));
}

QString hourLabel(int hour)
{
    if (hour <= 0 || hour > 23)
        return {};
    if (hour < 12)
        return QString::number(hour) + QStringLiteral(" SA");
    if (hour == 12)
        return QStringLiteral("12 CH");
    return QString::number(hour - 12) + QStringLiteral(" CH");
}

} // namespace kv
