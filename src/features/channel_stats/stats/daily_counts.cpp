#include "features/channel_stats/stats/daily_counts.h"

#include "features/channel_stats/stats/stats_period.h"
#include "models/wire_time.h"

#include <cmath>

namespace kv {

void countIntoDays(DailyCounts &counts, const QList<QString> &createdAt)
{
    // Local offsets change only on quarter hours: each quarter's day is looked up in the zone once.
    constexpr qint64 kSlotMs = 15 * 60 * 1000;
    QHash<qint64, QString> daysOfSlots;
    for (const QString &text : createdAt) {
        const std::optional<QDateTime> t = parseWireTime(text);
        if (!t)
            continue;
        const qint64 ms = t->toMSecsSinceEpoch();
        const qint64 slot = ms >= 0 ? ms / kSlotMs : -((-ms + kSlotMs - 1) / kSlotMs);
        auto it = daysOfSlots.find(slot);
        if (it == daysOfSlots.end())
            it = daysOfSlots.insert(slot, dayKey(QDateTime::fromMSecsSinceEpoch(slot * kSlotMs).toLocalTime().date()));
        ++counts[it.value()];
    }
}

QString StatsSummary::peakText() const
{
    if (peak <= 0)
        return QStringLiteral("–");
    return QString::number(peak) + QStringLiteral(" (") + peakDay.toString(QStringLiteral("dd/MM")) + QLatin1Char(')');
}

StatsSummary summarize(const QList<QDate> &days, const DailyCounts &counts, QDate today)
{
    StatsSummary s;
    int active = 0;
    for (const QDate &d : days) {
        const int n = counts.value(dayKey(d));
        s.total += n;
        if (n > 0)
            ++active;
        if (d == today)
            s.today = n;
        if (n > s.peak) {
            s.peak = n;
            s.peakDay = d;
        }
    }
    s.average = active == 0 ? 0 : int(std::lround(double(s.total) / active));
    return s;
}

} // namespace kv
