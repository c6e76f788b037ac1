#pragma once

#include <QList>
#include <QString>

namespace kv::voice_clips {

inline constexpr int kBars = 30;
inline constexpr double kWaveLeft = 64;   // padding 10 + button 44 + gap 10
inline constexpr double kWaveWidth = 160;

// The 30 bar heights of a clip's waveform, 6 to 28 px, from the stable hash of its message id.
QList<int> waveHeights(const QString &messageId);
// How many bars are played at `positionMs` of `durationMs` (a duration of 0 counts as 1 ms).
int playedBars(qint64 positionMs, qint64 durationMs);
// "00:07", "01:30"; from one hour on "1:01:40".
QString formatClipTime(qint64 ms);
// The fraction of the clip a tap at `x` (from the clip view's left edge) seeks to.
double seekFraction(double x);

} // namespace kv::voice_clips
