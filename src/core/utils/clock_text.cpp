#include "clock_text.h"

namespace kv {

QString clockText(qint64 seconds)
{
    const qint64 total = qMax<qint64>(0, seconds);
    const qint64 h = total / 3600;
    const qint64 m = (total / 60) % 60;
    const qint64 s = total % 60;
    const QString mmss = QStringLiteral("%1:%2").arg(m, 2, 10, QLatin1Char('0')).arg(s, 2, 10, QLatin1Char('0'));
    return h >= 1 ? QString::number(h) + u':' + mmss : mmss;
}

} // namespace kv
