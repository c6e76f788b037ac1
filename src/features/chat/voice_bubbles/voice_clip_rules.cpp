/*
 * Computes what a voice clip bubble draws: bar heights, played bars, time text and seek position,
 * each from its arguments alone.
 */
#include "features/chat/voice_bubbles/voice_clip_rules.h"

#include "features/chat/bubbles/bubble_dispatch.h"

#include <QtGlobal>

#include <cmath>

namespace kv::voice_clips {

QList<int> waveHeights(const QString &messageId)
{
    const quint32 h = stableTextHash(messageId);
    QList<int> bars;
    bars.reserve(kBars);
    for (int i = 0; i < kBars; ++i) {
        // The remainders keep both shifts below the 32 bits of h; v % 23 is 0 to 22, so heights
        // run from 6 to 28.
        const quint32 v = ((h >> (i % 32)) ^ (h << (i % 8))) & 255u;
        bars.append(6 + int(v % 23));
    }
    return bars;
}

int playedBars(qint64 positionMs, qint64 durationMs)
{
    // An unknown duration counts as 1 ms, which avoids dividing by zero.
    const double duration = durationMs > 0 ? double(durationMs) : 1.0;
    const double p = qBound(0.0, double(positionMs) / duration, 1.0);
    return int(std::lround(p * kBars));
}

QString formatClipTime(qint64 ms)
{
    const qint64 total = qMax<qint64>(0, ms) / 1000;
    const qint64 hours = total / 3600;
    const auto two = [](qint64 v) { return QStringLiteral("%1").arg(v, 2, 10, QLatin1Char('0')); };
    const QString minSec = two((total / 60) % 60) + QLatin1Char(':') + two(total % 60);
    // 65000 ms gives "01:05", 3725000 ms "1:02:05".
    return hours > 0 ? QString::number(hours) + QLatin1Char(':') + minSec : minSec;
}

double seekFraction(double x)
{
    return qBound(0.0, (x - kWaveLeft) / kWaveWidth, 1.0);
}

} // namespace kv::voice_clips
