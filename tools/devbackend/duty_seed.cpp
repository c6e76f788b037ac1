/*
 * Appends ready-made rows to JSON arrays held in one object, a table name per key. Dates are
 * worked out first from the local week of `now`. The roster row, weekday assignments and overrides
 * follow, and the log loop then repeats the same weekday and override rules, so a change to one
 * must be made in the other. Fixed ids tie the rows together.
 */
#include "duty_seed.h"

#include <QJsonArray>

namespace kv::devbackend {

namespace {

// Pads n to two digits so the last group keeps its twelve: user(8) ends in 08 and user(10) in 10.
// From 100 on the id would be too long.
QString user(int n)
{
    return QStringLiteral("a0000000-0000-4000-8000-0000000000%1").arg(n, 2, 10, QLatin1Char('0'));
}

// The prefix fills the first eight digits and keeps the ids of the duty tables apart; n only has
// to be unique within its table.
QString id(const char *prefix, int n)
{
    return QStringLiteral("%1-0000-4000-8000-%2").arg(QLatin1String(prefix)).arg(n, 12, 10, QLatin1Char('0'));
}

// QJsonObject::value() returns a copy, so the longer array has to be inserted again. A table that
// is not there yet reads as an empty array and is created here.
void append(QJsonObject &tables, const QString &table, const QJsonObject &row)
{
    QJsonArray rows = tables.value(table).toArray();
    rows.append(row);
    tables.insert(table, rows);
}

} // namespace

void addDutySeed(QJsonObject &tables, const QDateTime &now)
{
    const QDate today = now.toLocalTime().date();
    // dayOfWeek() runs from 1 for Monday to 7 for Sunday: on a Thursday this goes back 1 - 4 = -3
    // days, and on a Sunday back six.
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    const QDate start = monday.addDays(-42);
    const QString roster = id("d6000000", 1);
    const QString created = now.addDays(-43).toUTC().toString(Qt::ISODateWithMs);
    append(tables, QStringLiteral("duty_rosters"),
           QJsonObject{{QStringLiteral("id"), roster},
                       {QStringLiteral("title"), QStringLiteral("Trực nhật văn phòng")},
                       {QStringLiteral("description"), QStringLiteral("Dọn dẹp bếp chung và khu tiếp khách")},
                       {QStringLiteral("location"), QStringLiteral("Tầng 3")},
                       {QStringLiteral("created_by"), user(1)},
                       {QStringLiteral("start_date"), start.toString(Qt::ISODate)},
                       {QStringLiteral("notify_time"), QStringLiteral("07:30:00")},
                       {QStringLiteral("status"), QStringLiteral("active")},
                       {QStringLiteral("created_at"), created}});
    // Monday Bình, Tuesday Cường, Wednesday Dung, Thursday Đức, Friday Hoa, Saturday Hải.
    for (int weekday = 1; weekday <= 6; ++weekday)
        append(tables, QStringLiteral("duty_roster_weekday_assignments"),
               QJsonObject{{QStringLiteral("id"), id("d6100000", weekday)},
                           {QStringLiteral("roster_id"), roster},
                           {QStringLiteral("weekday"), weekday},
                           {QStringLiteral("assignee_id"), user(weekday + 1)}});
    // Last week's Wednesday was cancelled; this week's Friday went from Hoa to Lan after a swap.
    const QDate cancelled = monday.addDays(-5);
    // Written even when this Friday is still to come; the log loop reaches it only once today is
    // Friday or later.
    const QDate swapped = monday.addDays(4);
    append(tables, QStringLiteral("duty_roster_overrides"),
           QJsonObject{{QStringLiteral("id"), id("d6200000", 1)},
                       {QStringLiteral("roster_id"), roster},
                       {QStringLiteral("duty_date"), cancelled.toString(Qt::ISODate)},
                       {QStringLiteral("assignee_id"), QJsonValue()},
                       {QStringLiteral("reason"), QStringLiteral("Văn phòng đóng cửa bảo trì điện")}});
    append(tables, QStringLiteral("duty_roster_overrides"),
           QJsonObject{{QStringLiteral("id"), id("d6200000", 2)},
                       {QStringLiteral("roster_id"), roster},
                       {QStringLiteral("duty_date"), swapped.toString(Qt::ISODate)},
                       {QStringLiteral("assignee_id"), user(8)},
                       {QStringLiteral("reason"), QJsonValue()}});
    // n numbers the duty days, not the calendar days: Sundays and the cancelled day take no
    // number, so log ids have no gaps.
    int n = 0;
    for (QDate d = start; d <= today; d = d.addDays(1)) {
        if (d.dayOfWeek() == 7 || d == cancelled)
            continue;
        ++n;
        QString status = QStringLiteral("confirmed_done");
        bool excused = false;
        // The order matters: today and the two days before it are settled first, so the
        // every-seventh rule reaches older days only. It hits n = 3, 10, 17, 24 and 31, and also
        // 38, this week's Wednesday, once today is Saturday or Sunday.
        if (d == today)
            status = QStringLiteral("pending");
        else if (d >= today.addDays(-2))
            status = QStringLiteral("done_reported");
        else if (n % 7 == 3)
            status = QStringLiteral("confirmed_missed");
        // The tenth duty day is the Thursday of the second week, long past whatever today is, so
        // this never overwrites a pending or reported day.
        if (n == 10) {
            status = QStringLiteral("confirmed_missed");
            excused = true;
        }
        // Same mapping as the weekday assignments, Monday to user(2) up to Saturday to user(7),
        // except on the swapped Friday.
        const QString assignee = d == swapped ? user(8) : user(d.dayOfWeek() + 1);
        append(tables, QStringLiteral("duty_roster_logs"),
               QJsonObject{{QStringLiteral("id"), id("d6300000", n)},
                           {QStringLiteral("roster_id"), roster},
                           {QStringLiteral("duty_date"), d.toString(Qt::ISODate)},
                           {QStringLiteral("assignee_id"), assignee},
                           {QStringLiteral("status"), status},
                           {QStringLiteral("excused"), excused},
                           {QStringLiteral("excuse_reason"), excused ? QJsonValue(QStringLiteral("Đi viện cùng người nhà")) : QJsonValue()}});
    }
    append(tables, QStringLiteral("duty_report_viewers"),
           QJsonObject{{QStringLiteral("id"), id("d6400000", 1)}, {QStringLiteral("user_id"), user(9)}, {QStringLiteral("active"), true}});
    append(tables, QStringLiteral("duty_report_viewers"),
           QJsonObject{{QStringLiteral("id"), id("d6400000", 2)}, {QStringLiteral("user_id"), user(10)}, {QStringLiteral("active"), false}});
}

} // namespace kv::devbackend
