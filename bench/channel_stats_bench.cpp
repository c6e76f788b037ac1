// The statistics page's two heavy steps: Ads IDs extracted from 20,000 posts of about 500 characters,
// and 50,000 created_at texts counted into local days.
#include "features/channel_stats/ads/ads_extract.h"
#include "features/channel_stats/stats/daily_counts.h"

#include <QDateTime>
#include <QStringList>

#include <benchmark/benchmark.h>

namespace {

// Generates post texts and timestamps outside the timed loops, then times ID extraction over the
// first and day counting over the second. Of every three posts, one has a "UID:" line, one an
// "ID:" line and one filler alone.
QStringList posts(int count)
{
    QStringList out;
    out.reserve(count);
    const QString filler = QStringLiteral("Báo cáo hiệu quả chiến dịch: lượt hiển thị tăng, chi phí mỗi lượt nhấp giảm. ");
    for (int i = 0; i < count; ++i) {
        QString text;
        if (i % 3 == 0)
            text = QStringLiteral("Tên Ads: Khuyến mãi %1\nUID: %2\n").arg(i).arg(1000000 + i);
        else if (i % 3 == 1)
            text = QStringLiteral("Duyệt lại\nID: %1\n").arg(2000000 + i);
        while (text.size() < 500)
            text += filler;
        // The ID lines stand at the front, so cutting to exactly 500 characters removes filler and
        // never an ID.
        out.append(text.left(500));
    }
    return out;
}

void BM_ExtractAdsIds(benchmark::State &state)
{
    const QStringList texts = posts(20000);
    for (auto _ : state) {
        QStringList ids = kv::extractAdsIds(texts);
        benchmark::DoNotOptimize(ids);
    }
}
BENCHMARK(BM_ExtractAdsIds)->Unit(benchmark::kMillisecond);

void BM_CountIntoDays(benchmark::State &state)
{
    QList<QString> times;
    const QDateTime start(QDate(2026, 10, 1), QTime(0, 0), Qt::UTC);
    // Steps of 104 seconds spread the 50,000 times over about 60 days.
    for (int i = 0; i < 50000; ++i)
        times.append(start.addSecs(qint64(i) * 104).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz000+00:00")));
    for (auto _ : state) {
        // A fresh result each pass, so totals do not pile up.
        kv::DailyCounts counts;
        kv::countIntoDays(counts, times);
        benchmark::DoNotOptimize(counts);
    }
}
BENCHMARK(BM_CountIntoDays)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
