#include "features/channel_stats/stats/daily_counts.h"

#include "features/channel_stats/stats/stats_period.h"
#include "models/wire_time.h"

#include <cmath>

namespace kv {

namespace {

int digitsAt(QStringView s, qsizetype pos, int n)
{
    if (pos + n > s.size())
        return -1;
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const char16_t c = s[pos + i].unicode();
        if (c < u'0' || c > u'9')
            return -1;
        v = v * 10 + (c - u'0');
    }
    return v;
}

// Days from 1970-01-01 to a proleptic Gregorian date.
qint64 daysFromCivil(int y, int m, int d)
{
    y -= m <= 2;
    const qint64 era = (y >= 0 ? y : y - 399) / 400;
    const qint64 yoe = y - era * 400;
    const qint64 doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const qint64 doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The instant of the backend's usual form "yyyy-MM-ddTHH:mm:ss[.fraction](Z|±HH:MM)" without building a
// QDateTime; none for any other form.
std::optional<qint64> fastEpochMs(QStringView s)
{
    const int y = digitsAt(s, 0, 4), mo = digitsAt(s, 5, 2), d = digitsAt(s, 8, 2);
    const int h = digitsAt(s, 11, 2), mi = digitsAt(s, 14, 2), se = digitsAt(s, 17, 2);
    if (y < 0 || mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 || se < 0 || se > 59
        || s[4] != u'-' || s[7] != u'-' || (s[10] != u'T' && s[10] != u' ') || s[13] != u':' || s[16] != u':')
        return std::nullopt;
    qsizetype pos = 19;
    int ms = 0;
    if (pos < s.size() && s[pos] == u'.') {
        int n = 0;
        for (++pos; pos < s.size() && s[pos] >= u'0' && s[pos] <= u'9'; ++pos, ++n)
            if (n < 3)
                ms = ms * 10 + (s[pos].unicode() - u'0');
        if (n == 0)
            return std::nullopt;
        for (; n < 3; ++n)
            ms *= 10;
    }
    int offsetMin = 0;
    if (pos < s.size() && (s[pos] == u'Z' || s[pos] == u'z')) {
        ++pos;
    } else if (pos < s.size() && (s[pos] == u'+' || s[pos] == u'-')) {
        const int oh = digitsAt(s, pos + 1, 2);
        const bool colon = pos + 3 < s.size() && s[pos + 3] == u':';
        const int om = digitsAt(s, pos + (colon ? 4 : 3), 2);
        if (oh < 0 || om < 0)
            return std::nullopt;
        offsetMin = (s[pos] == u'-' ? -1 : 1) * (oh * 60 + om);
        pos += colon ? 6 : 5;
    } else {
        return std::nullopt; // no zone: a local time, left to the full parser
    }
    if (pos != s.size() || QDate(y, mo, d).isValid() == false)
        return std::nullopt;
    const qint64 secs = daysFromCivil(y, mo, d) * 86400 + h * 3600 + mi * 60 + se - qint64(offsetMin) * 60;
    return secs * 1000 + ms;
}

} // namespace

void countIntoDays(DailyCounts &counts, const QList<QString> &createdAt)
{
    // Local offsets change only on quarter hours: each quarter's local day is looked up once.
    constexpr qint64 kSlotMs = 15 * 60 * 1000;
    QHash<qint64, qint64> dayOfSlot; // slot → Julian day
    QHash<qint64, int> byDay;        // Julian day → count
    for (const QString &text : createdAt) {
        std::optional<qint64> ms = fastEpochMs(QStringView(text).trimmed());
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
