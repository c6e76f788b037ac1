/*
 * Builds rows for two tables, leave_requests and leave_approver_pool, and adds them to the given
 * JSON object. Most requests come from a compact list whose dates are offsets from the given
 * moment, so the data looks current on whatever day it is made; one further request has fixed
 * dates. Rows refer to users by number, which a helper turns into an id. Nothing checks for
 * existing rows, so a second call on the same tables would repeat every id.
 */
#include "leave_seed.h"

#include "iso_time.h"

#include <QJsonArray>

namespace kv::devbackend {

namespace {

// The number is padded to two digits, so 3 becomes "03" and the last group of the id keeps its
// twelve characters. A number from 100 on would make the id too long.
QString user(int n)
{
    return QStringLiteral("a0000000-0000-4000-8000-0000000000%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Works for local and UTC values alike, since only the instant counts. Milliseconds times 1000
// give the microseconds passed to formatTimestamp.
QString at(const QDateTime &t)
{
    return formatTimestamp(t.toMSecsSinceEpoch() * 1000);
}

void append(QJsonObject &tables, const QString &table, const QJsonObject &row)
{
    // A missing table reads as an empty array, so the first row creates the table. The array is a
    // copy, which is why it has to be inserted again.
    QJsonArray rows = tables.value(table).toArray();
    rows.append(row);
    tables.insert(table, rows);
}

} // namespace

void addLeaveSeed(QJsonObject &tables, const QDateTime &now)
{
    // The local date can differ from the UTC one: seven hours ahead, 20:00 UTC on the 9th is
    // already the 10th, and the offsets below count from there.
    const QDate today = now.toLocalTime().date();
    const auto local = [](QDate d, int h, int m = 0) { return QDateTime(d, QTime(h, m), Qt::LocalTime); };
    struct Seed
    {
        int n;
        int requester;
        int approver;
        int handover; // 0: none
        const char *type;
        QDateTime start;
        QDateTime end;
        // Entered by hand, not computed from start and end: 8:00 to 12:00 is given as 0.5, the
        // late arrival as 0.
        double days;
        const char *reason;
        const char *status;
        const char *note;
        // Also dates the decision of an approved or rejected request, one day after its creation:
        // 11 means created 11 and decided 10 days ago. Such a request needs at least 1 here, or
        // its decision would lie in the future.
        int createdDaysAgo;
    };
    const QList<Seed> seeds{
        {1, 3, 1, 4, "annual", local(today.addDays(3), 8), local(today.addDays(4), 17, 30), 2, "Về quê có việc gia đình",
         "pending", nullptr, 1},
        {2, 4, 1, 0, "late", local(today.addDays(-1), 8), local(today.addDays(-1), 9, 30), 0, "Xe hỏng giữa đường",
         "pending", nullptr, 2},
        {3, 7, 2, 0, "sick", local(today.addDays(-10), 8), local(today.addDays(-10), 17, 30), 1, "Sốt cao", "approved",
         nullptr, 11},
        {4, 8, 1, 0, "remote", local(today.addDays(-5), 8), local(today.addDays(-5), 12), 0.5, "Chờ thợ sửa điện",
         "rejected", "Hôm đó có họp khách hàng", 7},
        {5, 1, 2, 0, "annual", local(today.addDays(7), 8), local(today.addDays(7), 17, 30), 1, "Việc riêng", "cancelled",
         nullptr, 4},
        {6, 1, 2, 3, "business_trip", local(today.addDays(10), 8), local(today.addDays(12), 17, 30), 3,
         "Gặp đối tác tại Đà Nẵng", "pending", nullptr, 0},
    };
    for (const Seed &s : seeds)
        append(tables, QStringLiteral("leave_requests"),
               QJsonObject{{QStringLiteral("id"), QStringLiteral("d4000000-0000-4000-8000-0000000000%1").arg(s.n, 2, 10, QLatin1Char('0'))},
                           {QStringLiteral("requester_id"), user(s.requester)},
                           {QStringLiteral("approver_id"), user(s.approver)},
                           {QStringLiteral("handover_to"), s.handover ? QJsonValue(user(s.handover)) : QJsonValue()},
                           {QStringLiteral("type"), QString::fromLatin1(s.type)},
                           {QStringLiteral("start_at"), at(s.start)},
                           {QStringLiteral("end_at"), at(s.end)},
                           {QStringLiteral("total_days"), s.days},
                           {QStringLiteral("reason"), QString::fromUtf8(s.reason)},
                           {QStringLiteral("status"), QString::fromLatin1(s.status)},
                           {QStringLiteral("decision_note"), s.note ? QJsonValue(QString::fromUtf8(s.note)) : QJsonValue()},
                           {QStringLiteral("decided_at"), QString::fromLatin1(s.status) == u"approved" || QString::fromLatin1(s.status) == u"rejected"
                                                              ? QJsonValue(at(now.addDays(-s.createdDaysAgo + 1)))
                                                              : QJsonValue()},
                           {QStringLiteral("created_at"), at(now.addDays(-s.createdDaysAgo))}});
    // The request behind the leave card of the demo chat of cards (Đức asks Hoa, who also takes over),
    // dated as that card is.
    append(tables, QStringLiteral("leave_requests"),
           QJsonObject{{QStringLiteral("id"), QStringLiteral("d0000000-0000-4000-8000-00000000c013")},
                       {QStringLiteral("requester_id"), user(5)},
                       {QStringLiteral("approver_id"), user(6)},
                       {QStringLiteral("handover_to"), user(6)},
                       {QStringLiteral("type"), QStringLiteral("annual")},
                       {QStringLiteral("start_at"), QStringLiteral("2025-03-17T01:00:00+00:00")},
                       {QStringLiteral("end_at"), QStringLiteral("2025-03-18T10:00:00+00:00")},
                       {QStringLiteral("total_days"), 2},
                       {QStringLiteral("reason"), QStringLiteral("Về quê có việc gia đình")},
                       {QStringLiteral("status"), QStringLiteral("pending")},
                       {QStringLiteral("dm_group_id"), QStringLiteral("b0000000-0000-4000-8000-0000000000c0")},
                       {QStringLiteral("card_message_id"), QStringLiteral("c0000000-0000-4000-8000-00000000c013")},
                       {QStringLiteral("created_at"), QStringLiteral("2025-03-10T01:12:00+00:00")}});
    struct Pool
    {
        int user;
        // A default QJsonValue is a JSON null, so an approver can be listed without a place in the
        // order.
        QJsonValue sortOrder;
        bool active;
    };
    const QList<Pool> pool{{1, 10, true}, {2, QJsonValue(), true}, {3, 20, true}, {5, 30, false}};
    // Numbers the rows by position, not by user: user 5 is in the fourth row, whose id ends in 04.
    int n = 0;
    for (const Pool &p : pool)
        append(tables, QStringLiteral("leave_approver_pool"),
               QJsonObject{{QStringLiteral("id"), QStringLiteral("d5000000-0000-4000-8000-0000000000%1").arg(++n, 2, 10, QLatin1Char('0'))},
                           {QStringLiteral("user_id"), user(p.user)},
                           {QStringLiteral("sort_order"), p.sortOrder},
                           {QStringLiteral("active"), p.active}});
}

} // namespace kv::devbackend
