/*
 * Converts between instants and the fixed UTC+7 wall clock for the poll date picker and labels;
 * vietnamWall() is the step the other conversions out of an instant share.
 */
#include "features/chat/polls/poll_time.h"

#include <QTimeZone>

namespace kv::poll_time {

namespace {

QTimeZone vietnam()
{
    return QTimeZone(7 * 3600);
}

} // namespace

QDateTime vietnamWall(const QDateTime &instant)
{
    return instant.toTimeZone(vietnam());
}

QDateTime pickerStart(const QDateTime &now)
{
    // The hour is added before the cut, so the date rolls over too: 23:30 becomes 00:30 and opens
    // the picker at 00:00 the next day.
    const QDateTime next = vietnamWall(now).addSecs(3600);
    return QDateTime(next.date(), QTime(next.time().hour(), 0));
}

QDate firstPickDay(const QDateTime &now)
{
    return vietnamWall(now).date();
}

QDate lastPickDay(const QDateTime &now)
{
    return vietnamWall(now).date().addYears(1);
}

QDateTime fromVietnamWall(QDate date, QTime time)
{
    return QDateTime(date, QTime(time.hour(), time.minute()), vietnam()).toLocalTime();
}

QString longText(const QDateTime &instant)
{
    return vietnamWall(instant).toString(QStringLiteral("dd/MM/yyyy 'lúc' HH:mm"));
}

QString shortText(const QDateTime &instant)
{
    return vietnamWall(instant).toString(QStringLiteral("dd/MM HH:mm"));
}

} // namespace kv::poll_time
