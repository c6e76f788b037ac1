/*
 * Formats a roster's reminder time and start day for display, and reads stored reminder times back
 * leniently.
 */
#include "features/duty/pickers/duty_cadence.h"

#include <QStringList>

namespace kv {

QString DutyCadence::notifyTimeText() const
{
    return m_notifyTime.toString(QStringLiteral("HH:mm"));
}

QString DutyCadence::summary() const
{
    return dutyCadenceSummary(*this);
}

QString dutyCadenceSummary(const DutyCadence &cadence)
{
    // The start is converted to local time before its date is taken, so 17:00 UTC on 1 March reads
    // as 02/03 at UTC+7.
    return QStringLiteral("Nhắc ") + cadence.notifyTimeText() + QStringLiteral(" mỗi ngày, áp dụng từ ")
           + cadence.startDate().toLocalTime().date().toString(QStringLiteral("dd/MM/yyyy"));
}

QTime readNotifyTime(const QString &text)
{
    const QStringList pieces = text.split(QLatin1Char(':'));
    bool ok = false;
    int hour = pieces.value(0).trimmed().toInt(&ok);
    if (!ok || hour < 0 || hour > 23)
        hour = 8;
    int minute = pieces.size() > 1 ? pieces.at(1).trimmed().toInt(&ok) : 0;
    // With one piece, ok still holds the hour's result, so the piece count is tested as well.
    if (pieces.size() < 2 || !ok || minute < 0 || minute > 59)
        minute = 0;
    return QTime(hour, minute);
}

QString dutyWeekdayLabel(int weekday)
{
    return QStringLiteral("Thứ ") + QString::number(weekday >= 1 && weekday <= 6 ? weekday + 1 : weekday);
}

} // namespace kv
