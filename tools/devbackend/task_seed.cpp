/*
 * Fills a set of JSON tables with demo tasks, subtasks, comments and read marks, all timed as
 * offsets from one given moment. Each group is a local list of plain structs; a loop turns every
 * entry into a row, and append puts that row at the end of its table. Small integers tie the
 * groups together: the same number passed to user() or task() gives the same id everywhere, so a
 * comment refers to its task by the task's number. No profile rows are added here, so the user
 * numbers must belong to users that the tables get by other means.
 */
#include "task_seed.h"

#include <QJsonArray>

#include <optional>

namespace kv::devbackend {

namespace {

// Pads the number to two digits, so 3 ends the id in 03. From 100 on, the last group would exceed
// the twelve digits of a UUID.
QString user(int n)
{
    return QStringLiteral("a0000000-0000-4000-8000-0000000000%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Has a prefix other than user()'s, so task 1 and user 1 get different ids.
QString task(int n)
{
    return QStringLiteral("d2000000-0000-4000-8000-0000000000%1").arg(n, 2, 10, QLatin1Char('0'));
}

// Converts to UTC first, so that local times such as `today` and times in other zones are written
// in one comparable form ending in Z.
QString at(const QDateTime &t)
{
    return t.toUTC().toString(Qt::ISODateWithMs);
}

// Keeps the given order, which matters because the first id also fills the single-person column of
// a task.
QJsonArray ids(std::initializer_list<int> users)
{
    QJsonArray out;
    for (int u : users)
        out.append(user(u));
    return out;
}

// A QJsonObject hands out a copy of the array, so the extended array has to be inserted again. A
// table that isn't there yet reads as an empty array and is created by its first row.
void append(QJsonObject &tables, const char *table, const QJsonObject &row)
{
    const QString name = QString::fromLatin1(table);
    QJsonArray rows = tables.value(name).toArray();
    rows.append(row);
    tables.insert(name, rows);
}

} // namespace

void addTaskSeed(QJsonObject &tables, const QDateTime &now)
{
    struct Seed
    {
        int n;
        const char *title;
        // nullptr becomes a JSON null, not an empty text.
        const char *description;
        const char *status;
        const char *priority;
        int creator;
        // Neither this list nor the assignees may be empty, since the first entry of each is taken
        // without a check.
        QJsonArray owners;
        QJsonArray assignees;
        // Without a value the task has no due time and due_date is null.
        std::optional<QDateTime> due;
        qint64 createdDaysAgo;
    };
    // The day is the local one, and at() shifts it to UTC afterwards: in a zone seven hours ahead,
    // the end of the day is stored as 16:59:59.999Z.
    const QDateTime today = QDateTime(now.toLocalTime().date(), QTime(23, 59, 59, 999)); // "Hôm nay" until midnight
    const QList<Seed> seeds{
        {1, "Kiểm tra máy chủ", "Xem nhật ký lỗi của máy chủ sản xuất và báo lại.", "in_progress", "high", 3, ids({3}),
         ids({1}), now.addDays(-1), 5},
        {2, "Báo cáo quý I", "Tổng hợp số liệu doanh thu quý I.\n\nGửi bản nháp trước thứ Sáu.", "in_progress", "medium",
         1, ids({1}), ids({2, 3}), today, 4},
        {3, "Chuẩn bị hội thảo khách hàng", nullptr, "in_progress", "medium", 2, ids({2, 1}), ids({4, 5}), now.addDays(7), 3},
        {4, "Cập nhật tài liệu hướng dẫn", "Bổ sung mục cài đặt trên Linux.", "done", "low", 1, ids({1}), ids({6}),
         now.addDays(-3), 10},
        {5, "Rà soát hợp đồng nhà cung cấp", nullptr, "in_progress", "low", 4, ids({4}), ids({2, 1}), std::nullopt, 2},
        {6, "Thiết kế banner tháng 4", nullptr, "in_progress", "medium", 6, ids({6}), ids({8}), now.addDays(2), 1},
        {7, "Kiểm kê thiết bị văn phòng", nullptr, "done", "medium", 1, ids({1}), ids({1}), std::nullopt, 20},
    };
    for (const Seed &s : seeds) {
        // The single columns repeat the head of the lists: task 3 has owners 2 and 1, so
        // assigned_by is user 2. Every done task was completed two days before `now`, so a done
        // seed needs a createdDaysAgo above 2 to be created before it is completed. The code is
        // padded to three digits, as in NV-001.
        QJsonObject row{{QStringLiteral("id"), task(s.n)},
                        {QStringLiteral("title"), QString::fromUtf8(s.title)},
                        {QStringLiteral("description"), s.description ? QJsonValue(QString::fromUtf8(s.description)) : QJsonValue()},
                        {QStringLiteral("status"), QString::fromLatin1(s.status)},
                        {QStringLiteral("priority"), QString::fromLatin1(s.priority)},
                        {QStringLiteral("created_by"), user(s.creator)},
                        {QStringLiteral("assigned_by"), s.owners.first()},
                        {QStringLiteral("assigned_by_ids"), s.owners},
                        {QStringLiteral("assigned_to"), s.assignees.first()},
                        {QStringLiteral("assigned_to_ids"), s.assignees},
                        {QStringLiteral("due_date"), s.due ? QJsonValue(at(*s.due)) : QJsonValue()},
                        {QStringLiteral("completed_at"),
                         QString::fromLatin1(s.status) == QLatin1String("done") ? QJsonValue(at(now.addDays(-2))) : QJsonValue()},
                        {QStringLiteral("created_at"), at(now.addDays(-s.createdDaysAgo))},
                        {QStringLiteral("code"), QStringLiteral("NV-%1").arg(s.n, 3, 10, QLatin1Char('0'))}};
        append(tables, "tasks", row);
    }

    struct Subtask
    {
        int n;
        // The number of a task in the seeds above; nothing checks that it exists.
        int task;
        const char *title;
        bool done;
        int assignee; // 0: none
    };
    const QList<Subtask> subtasks{
        {1, 3, "Đặt phòng hội thảo", true, 4}, {2, 3, "Gửi thư mời", false, 5}, {3, 3, "In tài liệu", false, 0},
        {4, 5, "Đối chiếu điều khoản thanh toán", false, 1}, {5, 5, "Xin ý kiến pháp chế", true, 2},
        {6, 4, "Chụp màn hình mới", true, 6},
    };
    // One flag sets both done and status, so the two agree. The number gives the order and a
    // creation time that many minutes after the point two days ago: subtask 4 comes four minutes
    // after its task 5, which was created exactly then.
    for (const Subtask &s : subtasks)
        append(tables, "task_checklist",
               QJsonObject{{QStringLiteral("id"), QStringLiteral("d3000000-0000-4000-8000-0000000000%1").arg(s.n, 2, 10, QLatin1Char('0'))},
                           {QStringLiteral("task_id"), task(s.task)},
                           {QStringLiteral("title"), QString::fromUtf8(s.title)},
                           {QStringLiteral("done"), s.done},
                           {QStringLiteral("status"), s.done ? QStringLiteral("done") : QStringLiteral("in_progress")},
                           {QStringLiteral("assignee_id"), s.assignee ? QJsonValue(user(s.assignee)) : QJsonValue()},
                           {QStringLiteral("sort_order"), s.n},
                           {QStringLiteral("created_at"), at(now.addDays(-2).addSecs(s.n * 60))}});

    struct Comment
    {
        int n;
        int task;
        int author;
        const char *content;
        // A larger value is older, so the thread of task 2 runs from 150 down to 90.
        qint64 minutesAgo;
    };
    const QList<Comment> comments{
        {1, 1, 3, "Máy chủ báo đầy ổ đĩa từ tối qua.", 180},
        {2, 2, 2, "Đã gửi bản nháp đầu tiên.", 150},
        {3, 2, 3, "Phần chi phí cần xem lại.", 120},
        {4, 2, 1, "Mình xem chiều nay.", 100},
        {5, 2, 2, "Mình đã cập nhật số liệu tháng 3.", 90},
        {6, 5, 4, "Nhờ anh An xem giúp điều khoản số 7.", 45},
        {7, 6, 8, "Bản phác thảo đầu tiên đây.", 30},
    };
    for (const Comment &c : comments)
        append(tables, "task_comments",
               QJsonObject{{QStringLiteral("id"), QStringLiteral("d4000000-0000-4000-8000-0000000000%1").arg(c.n, 2, 10, QLatin1Char('0'))},
                           {QStringLiteral("task_id"), task(c.task)},
                           {QStringLiteral("user_id"), user(c.author)},
                           {QStringLiteral("content"), QString::fromUtf8(c.content)},
                           {QStringLiteral("created_at"), at(now.addSecs(-c.minutesAgo * 60))}});
    // An read the server task's comment; Bình read the report's thread up to An's answer.
    append(tables, "task_comment_reads",
           QJsonObject{{QStringLiteral("task_id"), task(1)}, {QStringLiteral("user_id"), user(1)},
                       {QStringLiteral("last_read_at"), at(now.addSecs(-60 * 60))}});
    // The mark lies between the comments made 100 and 90 minutes ago. The later one is user 2's
    // own, so that user has nothing unread here. User 1 has no mark on tasks 2 and 5, where others
    // wrote three comments and one, which makes four.
    append(tables, "task_comment_reads",
           QJsonObject{{QStringLiteral("task_id"), task(2)}, {QStringLiteral("user_id"), user(2)},
                       {QStringLiteral("last_read_at"), at(now.addSecs(-95 * 60))}});
}

} // namespace kv::devbackend
