#pragma once

#include "models/profile.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

namespace kv {

// The stored statuses "in_progress" ("Đang làm") and "done" ("Đã xong"); any other value, null included,
// counts as "in_progress".
struct TaskStatus
{
    static inline const QString kInProgress = QStringLiteral("in_progress");
    static inline const QString kDone = QStringLiteral("done");

    static QString normalize(const QJsonValue &status);
    static QString normalize(const QString &status) { return status == kDone ? kDone : kInProgress; }
    static QString label(const QString &status);
    // True when the list is not empty and every status normalises to "done".
    static bool allSubtasksDone(const QList<std::optional<QString>> &statuses);
};

// The task list filter: "done" selects done tasks, any other status open ones. The list starts on "doing".
struct TaskFilter
{
    QString status = QStringLiteral("doing");

    TaskFilter copyWith(const QString &newStatus) const { return TaskFilter{newStatus}; }
    bool operator==(const TaskFilter &) const = default;
};

// The pending request in `tasks.pending_action`, written by the backend's deadline procedures.
struct PendingAction
{
    QString type = QStringLiteral("extend");
    QString requestedBy;
    std::optional<QString> requesterName;
    std::optional<QDateTime> newDue;
    std::optional<QString> reason;

    static PendingAction fromJson(const QJsonObject &json);
    bool operator==(const PendingAction &) const = default;
};

// What Task::copyWith may change; a field left empty keeps the task's value.
struct TaskChanges
{
    std::optional<int> checklistTotal = std::nullopt;
    std::optional<int> checklistDone = std::nullopt;
    std::optional<QString> lastCommentContent = std::nullopt;
    std::optional<QString> lastCommentAuthor = std::nullopt;
    std::optional<QDateTime> lastCommentAt = std::nullopt;
    std::optional<int> commentUnread = std::nullopt;
};

// What the task list joins to a row: people, subtask counts, the latest comment and the unread count.
struct TaskJoin
{
    std::optional<MiniProfile> creator;
    std::optional<MiniProfile> assignee;
    QList<MiniProfile> assignees;
    std::optional<MiniProfile> assigner;
    QList<MiniProfile> assigners;
    int checklistTotal = 0;
    int checklistDone = 0;
    std::optional<QString> lastCommentContent;
    std::optional<QString> lastCommentAuthor;
    std::optional<QDateTime> lastCommentAt; // an instant (see Task::wireInstant)
    int commentUnread = 0;
};

// One row of `tasks` with what the task list joins to it (people, subtask counts, the latest comment and
// the unread comment count). Immutable; every time it gives out is local.
class Task
{
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString status READ status CONSTANT)
    Q_PROPERTY(QString priority READ priority CONSTANT)
    Q_PROPERTY(bool isOpen READ isOpen CONSTANT)
    Q_PROPERTY(int commentUnread READ commentUnread CONSTANT)
    Q_PROPERTY(int checklistTotal READ checklistTotal CONSTANT)
    Q_PROPERTY(int checklistDone READ checklistDone CONSTANT)

public:
    Task() = default;

    // The row as the list reads it, or none when it has no text `id` or `created_by`. Any other value of
    // the wrong kind reads as missing.
    static std::optional<Task> fromJson(const QJsonObject &row);
    // The row's own columns (as fromJson) with the joined fields given apart, without a map round trip.
    static std::optional<Task> fromRow(const QJsonObject &row, TaskJoin join);

    Task copyWith(const TaskChanges &changes) const;
    // A wire time ("2025-03-09T00:05:00+00:00") as an instant in UTC, read without a time-zone lookup when
    // the text carries its offset; none when it does not parse.
    static std::optional<QDateTime> wireInstant(const QJsonValue &value);
    // The columns a change record carries laid over this task; joined fields and `createdAt` unchanged.
    Task mergedWith(const QJsonObject &record) const;

    const QString &id() const { return m_id; }
    const QString &title() const { return m_title; }
    const std::optional<QString> &description() const { return m_description; }
    const QString &status() const { return m_status; }
    const QString &priority() const { return m_priority; }
    const QString &createdBy() const { return m_createdBy; }
    const std::optional<QString> &assignedBy() const { return m_assignedBy; }
    const QStringList &assignedByIds() const { return m_assignedByIds; }
    const std::optional<QString> &assignedTo() const { return m_assignedTo; }
    std::optional<QDateTime> dueDate() const { return localTime(m_dueDate); }
    std::optional<QDateTime> completedAt() const { return localTime(m_completedAt); }
    const std::optional<PendingAction> &pendingAction() const { return m_pendingAction; }
    std::optional<QDateTime> createdAt() const { return localTime(m_createdAt); }
    std::optional<QDateTime> updatedAt() const { return localTime(m_updatedAt); }
    const std::optional<QString> &code() const { return m_code; }
    const std::optional<QString> &category() const { return m_category; }
    const std::optional<MiniProfile> &creator() const { return m_creator; }
    const std::optional<MiniProfile> &assignee() const { return m_assignee; }
    const QList<MiniProfile> &assignees() const { return m_assignees; }
    const std::optional<MiniProfile> &assigner() const { return m_assigner; }
    const QList<MiniProfile> &assigners() const { return m_assigners; }
    int checklistTotal() const { return m_checklistTotal; }
    int checklistDone() const { return m_checklistDone; }
    const std::optional<QString> &lastCommentContent() const { return m_lastCommentContent; }
    const std::optional<QString> &lastCommentAuthor() const { return m_lastCommentAuthor; }
    std::optional<QDateTime> lastCommentAt() const { return localTime(m_lastCommentAt); }
    int commentUnread() const { return m_commentUnread; }

    // `assignedBy` when not empty, else `createdBy`.
    QString ownerId() const;
    // `assignedByIds` when not empty, else [ownerId()].
    QStringList ownerIds() const;
    QList<MiniProfile> ownerList() const;
    QList<MiniProfile> assigneeList() const;
    bool isOpen() const { return m_status != TaskStatus::kDone; }
    // Open, with a due time before the program clock's now.
    bool isOverdue() const;
    bool isOneOfOwners(const QString &userId) const;

    // The list's order: open before done, then the later of creation and latest comment, newest first
    // (ties broken by id so that the order is total).
    qint64 activityMs() const { return m_activityMs; }
    static bool sortsBefore(const Task &a, const Task &b);

    bool operator==(const Task &other) const;
    bool operator!=(const Task &other) const { return !(*this == other); }

private:
    static std::optional<Task> columnsOf(const QJsonObject &row);
    void updateActivity();
    // Times are held as instants in UTC (reading them needs no time zone) and given out in local time.
    static std::optional<QDateTime> localTime(const std::optional<QDateTime> &utc)
    {
        return utc ? std::optional<QDateTime>(utc->toLocalTime()) : std::nullopt;
    }

    QString m_id;
    QString m_title;
    std::optional<QString> m_description;
    QString m_status = TaskStatus::kInProgress;
    QString m_priority = QStringLiteral("medium");
    QString m_createdBy;
    std::optional<QString> m_assignedBy;
    QStringList m_assignedByIds;
    std::optional<QString> m_assignedTo;
    std::optional<QDateTime> m_dueDate;
    std::optional<QDateTime> m_completedAt;
    std::optional<PendingAction> m_pendingAction;
    std::optional<QDateTime> m_createdAt;
    std::optional<QDateTime> m_updatedAt;
    std::optional<QString> m_code;
    std::optional<QString> m_category;
    std::optional<MiniProfile> m_creator;
    std::optional<MiniProfile> m_assignee;
    QList<MiniProfile> m_assignees;
    std::optional<MiniProfile> m_assigner;
    QList<MiniProfile> m_assigners;
    int m_checklistTotal = 0;
    int m_checklistDone = 0;
    std::optional<QString> m_lastCommentContent;
    std::optional<QString> m_lastCommentAuthor;
    std::optional<QDateTime> m_lastCommentAt;
    int m_commentUnread = 0;
    qint64 m_activityMs = 0;
};

} // namespace kv

// Every member moves by its bytes (Qt's implicitly shared types and optionals of them): a list of tasks
// moves rows with one memmove.
Q_DECLARE_TYPEINFO(kv::Task, Q_RELOCATABLE_TYPE);
Q_DECLARE_METATYPE(kv::Task)
