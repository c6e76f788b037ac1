/*
 * Turns JSON rows into the records of the task detail screens, rejecting a row whose columns have
 * the wrong type. Each fromJson reads its columns through a RowReader, which notes the first
 * failure and carries on with fallback values. The reader's error is checked before the record is
 * returned, so a record filled with fallbacks for bad columns does not get out. Embedded profiles
 * are parsed separately, and their errors return at once.
 */
#include "features/tasks/models/task_detail_records.h"

#include "models/json_fields.h"
#include "models/wire_time.h"
#include "utils/clock.h"

namespace kv {

namespace {

// Reads the columns of one row by the shared rules; the first wrong value is remembered as the error.
class RowReader
{
public:
    // Keeps a reference to the row and the bare table pointer, so both must outlive the reader.
    RowReader(const QJsonObject &row, const char *table) : m_row(row), m_table(table) {}

    // Null and missing fail here just like a wrong type; empty text passes.
    std::optional<QString> requiredText(const char *column)
    {
        const QJsonValue v = m_row.value(QLatin1String(column));
        if (!v.isString()) {
            fail(column);
            return std::nullopt;
        }
        return v.toString();
    }
    // Absent or null gives none without an error, while a value of another type is recorded as a
    // failure. flag and integer treat their fallback the same way.
    std::optional<QString> optText(const char *column)
    {
        const QJsonValue v = value(column);
        if (v.isString())
            return v.toString();
        if (!isAbsent(v))
            fail(column);
        return std::nullopt;
    }
    bool flag(const char *column, bool fallback)
    {
        const QJsonValue v = value(column);
        if (v.isBool())
            return v.toBool();
        if (!isAbsent(v))
            fail(column);
        return fallback;
    }
    qint64 integer(const char *column, qint64 fallback)
    {
        const QJsonValue v = value(column);
        if (const auto n = json::optInt(v))
            return *n;
        if (!isAbsent(v))
            fail(column);
        return fallback;
    }
    // Unlike the other column readers this does not call fail, so an unreadable time leaves the
    // row valid.
    std::optional<QDateTime> time(const char *column) const { return parseWireTime(value(column)); }

    std::optional<Error> error() const { return m_error; }

private:
    QJsonValue value(const char *column) const { return m_row.value(QLatin1String(column)); }
    static bool isAbsent(const QJsonValue &v) { return v.isNull() || v.isUndefined(); }
    // Later failures are ignored: with both "id" and "title" wrong in task_checklist, the message
    // names only id, the column read first.
    void fail(const char *column)
    {
        if (!m_error)
            m_error = Error{Error::Kind::Parse, {},
                            QStringLiteral("%1: cột %2 không đọc được").arg(QLatin1String(m_table), QLatin1String(column)),
                            {}, {}, 0};
    }

    const QJsonObject &m_row;
    const char *m_table;
    std::optional<Error> m_error;
};

} // namespace

Result<TaskChecklistItem> TaskChecklistItem::fromJson(const QJsonObject &row)
{
    RowReader r(row, "task_checklist");
    TaskChecklistItem s;
    s.m_id = r.requiredText("id").value_or(QString());
    // The result is dropped; the call is there so that a row without a text task_id fails.
    r.requiredText("task_id");
    s.m_title = r.optText("title").value_or(QString());
    s.m_done = r.flag("done", false);
    s.m_sortOrder = int(r.integer("sort_order", 0));
    s.m_description = r.optText("description");
    s.m_status = r.optText("status");
    s.m_dueDate = r.time("due_date");
    s.m_assigneeId = r.optText("assignee_id");
    s.m_createdBy = r.optText("created_by");
    const QJsonValue assignee = row.value(QStringLiteral("assignee"));
    // An object must parse as a profile, null or missing means nobody is assigned, and anything
    // else fails the row. These errors return ahead of any the reader has already noted.
    if (assignee.isObject()) {
        Result<MiniProfile> p = MiniProfile::fromJson(assignee);
        if (!p.ok())
            return p.error();
        s.m_assignee = p.value();
    } else if (!assignee.isNull() && !assignee.isUndefined()) {
        return Error{Error::Kind::Parse, {}, QStringLiteral("task_checklist: assignee không đọc được"), {}, {}, 0};
    }
    if (const auto err = r.error())
        return *err;
    return s;
}

// A done subtask or one without a due time is not overdue; one due exactly now is not either.
bool TaskChecklistItem::isOverdue() const
{
    return !m_done && m_dueDate && *m_dueDate < clock().now();
}

Result<TaskAttachment> TaskAttachment::fromJson(const QJsonObject &row)
{
    RowReader r(row, "task_attachments");
    TaskAttachment a;
    a.m_id = r.requiredText("id").value_or(QString());
    r.requiredText("task_id");
    a.m_userId = r.optText("user_id").value_or(QString());
    a.m_fileName = r.optText("file_name").value_or(QStringLiteral("file"));
    a.m_fileSize = r.integer("file_size", 0);
    a.m_mimeType = r.optText("mime_type");
    a.m_url = r.optText("url").value_or(QString());
    a.m_createdAt = r.time("created_at");
    if (const auto err = r.error())
        return *err;
    return a;
}

Result<TaskActivityLog> TaskActivityLog::fromJson(const QJsonObject &row)
{
    RowReader r(row, "task_activity_log");
    TaskActivityLog l;
    l.m_id = r.requiredText("id").value_or(QString());
    r.requiredText("task_id");
    r.optText("user_id");
    l.m_action = r.optText("action").value_or(QString());
    l.m_detail = r.optText("detail");
    // The clock's time is also used when the text does not parse, so reading such a row twice can
    // give different times.
    l.m_createdAt = r.time("created_at").value_or(clock().now().toLocalTime());
    // A missing profile is handed on as well, so MiniProfile::fromJson decides whether the entry
    // fails, whereas a subtask without an assignee is accepted here.
    Result<MiniProfile> p = MiniProfile::fromJson(row.value(QStringLiteral("profiles")));
    if (!p.ok())
        return p.error();
    l.m_profiles = p.value();
    if (const auto err = r.error())
        return *err;
    return l;
}

Result<DeadlineAck> DeadlineAck::fromJson(const QJsonObject &row)
{
    RowReader r(row, "task_deadline_acks");
    DeadlineAck a;
    // The user id is optional here, so a row without one is accepted with an empty id.
    a.m_userId = r.optText("user_id").value_or(QString());
    a.m_dueDate = r.time("due_date");
    a.m_status = r.optText("status").value_or(QStringLiteral("pending"));
    // Read for their type alone: absent is fine, but a number in either column fails the row.
    r.optText("task_id");
    r.optText("phase");
    if (const auto err = r.error())
        return *err;
    return a;
}

} // namespace kv
