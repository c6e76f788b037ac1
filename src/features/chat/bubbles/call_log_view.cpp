/*
 * Turns the metadata of a call message into the texts, icon name and colour of its log card.
 * CallLogView::of reads each value with a type check, decides whether the call was answered, and
 * lets that choose the rest; formatDuration writes the length.
 */
#include "features/chat/bubbles/call_log_view.h"

namespace kv {

CallLogView CallLogView::of(const Message &m)
{
    const QJsonObject &meta = m.metadata();
    CallLogView v;
    const QJsonValue type = meta.value(QStringLiteral("call_type"));
    v.video = type.isString() && type.toString() == u"video";
    const QJsonValue status = meta.value(QStringLiteral("status"));
    v.status = status.isString() ? status.toString() : QStringLiteral("ended");
    const QJsonValue duration = meta.value(QStringLiteral("duration"));
    std::optional<qint64> seconds;
    if (duration.isDouble())
        seconds = qint64(duration.toDouble());
    const QJsonValue started = meta.value(QStringLiteral("started_at"));
    const bool hasStarted = !started.isUndefined() && !started.isNull();
    // Needs the status "ended", a start that is present and not null, and no negative duration.
    // The type of started_at is not checked.
    v.answered = v.status == u"ended" && seconds.value_or(0) >= 0 && hasStarted;
    v.color = v.answered ? 0xFF0E9F5D : 0xFFDC2626;
    if (v.answered)
        v.icon = v.video ? QStringLiteral("video") : QStringLiteral("phone");
    else
        v.icon = v.status == u"declined" ? QStringLiteral("phone-declined") : QStringLiteral("phone-missed");
    const QString word = v.video ? QStringLiteral("cuộc gọi video") : QStringLiteral("cuộc gọi thoại");
    if (v.answered && seconds) {
        v.title = v.video ? QStringLiteral("Cuộc gọi video") : QStringLiteral("Cuộc gọi thoại");
        v.duration = formatDuration(*seconds);
    } else if (v.status == u"declined") {
        v.title = QStringLiteral("Đã từ chối ") + word;
    } else {
        // Raises only the first letter: "cuộc gọi thoại" becomes "Cuộc gọi thoại nhỡ".
        v.title = word.left(1).toUpper() + word.mid(1) + QStringLiteral(" nhỡ");
    }
    return v;
}

QString CallLogView::formatDuration(qint64 seconds)
{
    const qint64 h = seconds / 3600;
    const qint64 m = (seconds % 3600) / 60;
    const qint64 s = seconds % 60;
    const auto two = [](qint64 n) { return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0')); };
    // Minutes are padded only after an hour: 125 gives "2:05", while 3723 splits into 1, 2 and 3
    // and gives "1:02:03".
    if (h == 0)
        return QString::number(m) + QLatin1Char(':') + two(s);
    return QString::number(h) + QLatin1Char(':') + two(m) + QLatin1Char(':') + two(s);
}

} // namespace kv
