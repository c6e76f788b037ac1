#include "features/channel_stats/stats/daily_counts.h"

#include "features/channel_stats/stats/stats_period.h"
#include "models/wire_time.h"

#include <cmath>
#include <optional>

namespace kv {

void countIntoDays(DailyCounts &counts, const QList<QString> &createdAt)
{
    // Local offsets change only on quarter hours: each quarter's local day is looked up once.
    constexpr qint64 kSlotMs = 15 * 60 * 1000;
    QHash<qint64, qint64> dayOfSlot; // slot → Julian day
    QHash<qint64, int> byDay;        // Julian day → count
    for (const QString &text : createdAt) {
        // One reader for every time the client takes from the wire: what it refuses is skipped here too.
        std::optional<qint64> ms = wireTimeEpochMs(text);
        if (!ms) {
            const std::optional<QDateTime> t = parseWireTime(text);
            if (!t)
                continue;
            ms = t->toMSecsSinceEpoch();
        }
        const qint64 slot = *ms >= 0 ? *ms / kSlotMs : -((-*ms + kSlotMs - 1) / kSlotMs);
        auto it = dayOfSlot.find(slot);
        if (it == dayOfSlot.end())
            it = dayOfSlot.insert(slot, QDateTime::fromMSecsSinceEpoch(slot * kSlotMs).toLocalTime().date().toJulianDay());
        ++byDay[it.value()];
    }
    for (auto it = byDay.cbegin(); it != byDay.cend(); ++it)
        counts[dayKey(QDate::fromJulianDay(it.key()))] += it.value();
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
