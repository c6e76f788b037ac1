#pragma once

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>

namespace kv {

using DailyCounts = QHash<QString, int>; // day key ("yyyy-MM-dd", local) → messages

// Adds one to the local day of each `created_at` text; unreadable times are skipped.
void countIntoDays(DailyCounts &counts, const QList<QString> &createdAt);

// The four figures of a period, from its days and the counts (keys outside the days are ignored).
struct StatsSummary
{
    int total = 0;
    int average = 0; // total over the days with messages, rounded half away from zero
    int today = 0;   // 0 when today is not one of the days
    int peak = 0;    // 0: no peak
    QDate peakDay;   // the earliest day with the peak count

    // "–" without a peak, else "5 (dd/MM)".
    QString peakText() const;
};
StatsSummary summarize(const QList<QDate> &days, const DailyCounts &counts, QDate today);

} // namespace kv
