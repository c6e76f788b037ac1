#include "calendar_seed.h"

#include "iso_time.h"

#include <QJsonArray>

namespace kv::devbackend {

namespace {

QString user(int n)
{
    return QStringLiteral("a0000000-0000-4000-8000-0000000000%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString event(int n)
{
    return QStringLiteral("e1000000-0000-4000-8000-0000000000%1").arg(n, 2, 10, QLatin1Char('0'));
}

QString at(const QDateTime &t)
{
    return formatTimestamp(t.toMSecsSinceEpoch() * 1000);
}

QJsonArray ids(std::initializer_list<int> users)
{
    QJsonArray out;
    for (int u : users)
        out.append(user(u));
    return out;
}

void append(QJsonObject &tables, const QString &table, const QJsonObject &row)
{
    QJsonArray rows = tables.value(table).toArray();
    rows.append(row);
    tables.insert(table, rows);
}

} // namespace

void addCalendarSeed(QJsonObject &tables, const QDateTime &now)
{
    const QDate today = now.toLocalTime().date();
    const auto local = [](QDate d, int h, int m = 0) { return QDateTime(d, QTime(h, m), Qt::LocalTime); };
    const QDate monday = today.addDays(1 - today.dayOfWeek());
    struct Seed
    {
        int n;
        const char *title;
        const char *location;
        QDateTime start;
        QDateTime end;
        bool allDay;
        int creator;
        QJsonArray members;
        const char *freq;
        int interval;
        QJsonValue until;
        const char *status;
        const char *category;
    };
    const QJsonValue none;
    const QList<Seed> seeds{
        {1, "Họp giao ban", "Phòng họp lớn", local(today.addDays(-14), 8, 30), local(today.addDays(-14), 9), false, 1,
         ids({2, 3}), "daily", 1, none, "active", "meeting"},
        {2, "Công tác Đà Nẵng", "Đà Nẵng", local(today.addDays(-1), 8), local(today.addDays(1), 17), false, 2, ids({1}),
         "none", 1, none, "active", "business_trip"},
        {3, "Đào tạo an toàn thông tin", nullptr, local(today, 0), local(today, 23, 59), true, 1, ids({2, 3, 4, 5}),
         "none", 1, none, "active", "training"},
        {4, "Tiệc tất niên", "Nhà hàng Sen", local(today, 18), local(today, 21), false, 1, ids({2, 3, 4}), "none", 1,
         none, "cancelled", "internal_event"},
        {5, "Báo cáo tuần", nullptr, local(monday.addDays(-21 + 4), 16), local(monday.addDays(-21 + 4), 17), false, 1,
         ids({2}), "weekly", 1, QJsonValue(at(local(today.addDays(60), 0))), "active", "meeting"},
        {6, "Họp tổng kết tháng", "Phòng họp nhỏ", local(today.addMonths(-2), 14), local(today.addMonths(-2), 15, 30),
         false, 1, ids({2, 3, 4}), "monthly", 1, none, "active", "meeting"},
        {7, "Nghỉ phép", nullptr, local(today.addDays(2), 0), local(today.addDays(2), 23, 59), true, 3, ids({1}), "none",
         1, none, "active", "leave"},
        {8, "Chụp ảnh sản phẩm", "Studio", local(today.addDays(1), 9), local(today.addDays(1), 11), false, 6, ids({8}),
         "none", 1, none, "active", "other"},
        {9, "Kỷ niệm thành lập công ty", nullptr, local(today.addYears(-2).addDays(10), 0),
         local(today.addYears(-2).addDays(10), 23, 59), true, 1, ids({2, 3, 4, 5, 6}), "yearly", 1, none, "active",
         "internal_event"},
    };
    for (const Seed &s : seeds)
        append(tables, QStringLiteral("calendar_events"),
               QJsonObject{{QStringLiteral("id"), event(s.n)},
                           {QStringLiteral("title"), QString::fromUtf8(s.title)},
                           {QStringLiteral("description"), QJsonValue()},
                           {QStringLiteral("location"), s.location ? QJsonValue(QString::fromUtf8(s.location)) : QJsonValue()},
                           {QStringLiteral("start_at"), at(s.start)},
                           {QStringLiteral("end_at"), at(s.end)},
                           {QStringLiteral("all_day"), s.allDay},
                           {QStringLiteral("created_by"), user(s.creator)},
                           {QStringLiteral("member_ids"), s.members},
                           {QStringLiteral("repeat_freq"), QString::fromLatin1(s.freq)},
                           {QStringLiteral("repeat_interval"), s.interval},
                           {QStringLiteral("repeat_until"), s.until},
                           {QStringLiteral("status"), QString::fromLatin1(s.status)},
                           {QStringLiteral("category"), QString::fromLatin1(s.category)},
                           {QStringLiteral("created_at"), at(now.addDays(-20))}});
    // Yesterday's daily meeting did not take place.
    append(tables, QStringLiteral("calendar_event_exceptions"),
           QJsonObject{{QStringLiteral("id"), QStringLiteral("e2000000-0000-4000-8000-000000000001")},
                       {QStringLiteral("event_id"), event(1)},
                       {QStringLiteral("occurrence_start"), at(local(today.addDays(-1), 8, 30))},
                       {QStringLiteral("kind"), QStringLiteral("skip")},
                       {QStringLiteral("created_by"), user(1)},
                       {QStringLiteral("created_at"), at(now.addDays(-2))}});
}

} // namespace kv::devbackend
