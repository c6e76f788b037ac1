#pragma once

#include "models/profile.h"
#include "utils/result.h"

#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QString>

#include <optional>

namespace kv {

// The rows that belong to one task, read by the detail screens. Each fromJson reads one row: a required
// column missing, or any column holding a value of another type, fails the row (the providers skip and
// log it). Text is kept untrimmed; numbers are truncated to integers; a time is read from the value's text
// as ISO-8601, in local time, and one that does not parse gives no time.

// One subtask, a row of `task_checklist`, with the assignee's profile the subtask provider adds as
// "assignee".
class TaskChecklistItem
{
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool done READ done CONSTANT)
    Q_PROPERTY(bool isOverdue READ isOverdue CONSTANT)

public:
    static Result<TaskChecklistItem> fromJson(const QJsonObject &row);

    const QString &id() const { return m_id; }
    const QString &title() const { return m_title; }
    bool done() const { return m_done; }
    int sortOrder() const { return m_sortOrder; }
    const std::optional<QString> &description() const { return m_description; }
    const std::optional<QString> &status() const { return m_status; }
    const std::optional<QDateTime> &dueDate() const { return m_dueDate; }
    const std::optional<QString> &assigneeId() const { return m_assigneeId; }
    const std::optional<MiniProfile> &assignee() const { return m_assignee; }
    const std::optional<QString> &createdBy() const { return m_createdBy; }
    // Not done, with a due time before the program clock's now.
    bool isOverdue() const;

private:
    QString m_id;
    QString m_title;
    bool m_done = false;
    int m_sortOrder = 0;
    std::optional<QString> m_description;
    std::optional<QString> m_status;
    std::optional<QDateTime> m_dueDate;
    std::optional<QString> m_assigneeId;
    std::optional<MiniProfile> m_assignee;
    std::optional<QString> m_createdBy;
};

// A file or link attached to a task, a row of `task_attachments`.
class TaskAttachment
{
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString fileName READ fileName CONSTANT)
    Q_PROPERTY(QString url READ url CONSTANT)

public:
    static Result<TaskAttachment> fromJson(const QJsonObject &row);

    const QString &id() const { return m_id; }
    const QString &userId() const { return m_userId; }
    const QString &fileName() const { return m_fileName; }
    qint64 fileSize() const { return m_fileSize; }
    const std::optional<QString> &mimeType() const { return m_mimeType; }
    const QString &url() const { return m_url; }
    const std::optional<QDateTime> &createdAt() const { return m_createdAt; }

private:
    QString m_id;
    QString m_userId;
    QString m_fileName = QStringLiteral("file");
    qint64 m_fileSize = 0;
    std::optional<QString> m_mimeType;
    QString m_url;
    std::optional<QDateTime> m_createdAt;
};

// One entry of a task's activity log, a row of `task_activity_log` with its author's profile embedded as
// "profiles". Its `metadata` is not read.
class TaskActivityLog
{
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString action READ action CONSTANT)

public:
    static Result<TaskActivityLog> fromJson(const QJsonObject &row);

    const QString &id() const { return m_id; }
    const QString &action() const { return m_action; }
    const std::optional<QString> &detail() const { return m_detail; }
    // The row's time; the moment it was read when the row has none.
    const QDateTime &createdAt() const { return m_createdAt; }
    const MiniProfile &profiles() const { return m_profiles; }

private:
    QString m_id;
    QString m_action;
    std::optional<QString> m_detail;
    QDateTime m_createdAt;
    MiniProfile m_profiles;
};

// One member's acknowledgement of one due date of a task, a row of `task_deadline_acks` (written by the
// backend only): "pending", "confirmed" or "done_reported".
class DeadlineAck
{
public:
    static Result<DeadlineAck> fromJson(const QJsonObject &row);

    const QString &userId() const { return m_userId; }
    const std::optional<QDateTime> &dueDate() const { return m_dueDate; }
    const QString &status() const { return m_status; }

private:
    QString m_userId;
    std::optional<QDateTime> m_dueDate;
    QString m_status = QStringLiteral("pending");
};

} // namespace kv

Q_DECLARE_METATYPE(kv::TaskChecklistItem)
Q_DECLARE_METATYPE(kv::TaskAttachment)
Q_DECLARE_METATYPE(kv::TaskActivityLog)
