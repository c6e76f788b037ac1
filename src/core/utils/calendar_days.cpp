#include "utils/calendar_days.h"

namespace kv {

QDateTime startOfDay(QDate day)
{
    return day.startOfDay(Qt::LocalTime);
}

QDate localDay(const QDateTime &time)
{
    return time.toLocalTime().date();
}

QDate shiftDays(QDate day, qint64 n)
{
    return day.addDays(n);
}

QList<QDate> weekDaysOf(QDate day)
{
    const QDate monday = day.addDays(1 - day.dayOfWeek());
    QList<QDate> out;
    out.reserve(7);
    for (int i = 0; i < 7; ++i)
        out.append(monday.addDays(i));
    return out;
}

QDate firstOfMonth(QDate day)
{
    return QDate(day.year(), day.month(), 1);
}

QDate gridStartOfMonth(QDate month)
{
    const QDate first = firstOfMonth(month);
    return first.addDays(1 - first.dayOfWeek());
}

QString weekdayName(int dayOfWeek)
{
    static const char *const names[] = {"Thứ Hai", "Thứ Ba", "Thứ Tư", "Thứ Năm", "Thứ Sáu", "Thứ Bảy", "Chủ nhật"};
    if (dayOfWeek < 1 || dayOfWeek > 7)
        return QString();
    return QString::fromUtf8(names[dayOfWeek - 1]);
}

QString dayHeadline(QDate day)
{
    return weekdayName(day.dayOfWeek()) + QStringLiteral(", ") + day.toString(QStringLiteral("dd/MM/yyyy"));
}

QString weekHeadline(const QList<QDate> &days)
{
    if (days.isEmpty())
        return QString();
    const QDate a = days.first();
    const QDate b = days.last();
    const QString sep = QStringLiteral(" – ");
    const QString last = b.toString(QStringLiteral("dd/MM/yyyy"));
    if (a.year() == b.year() && a.month() == b.month())
        return a.toString(QStringLiteral("dd")) + sep + last;
    if (a.year() == b.year())
        return a.toString(QStringLiteral("dd/MM")) + sep + last;
    return a.toString(QStringLiteral("dd/MM/yyyy")) + sep + last;
}

QString monthTitle(QDate month)
{
    return QStringLiteral("Tháng %1, %2").arg(month.month()).arg(month.year());
}

} // namespace kv
