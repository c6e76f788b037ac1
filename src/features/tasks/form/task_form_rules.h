#pragma once

#include "features/tasks/form/subtask_draft.h"
#include "features/tasks/models/task.h"

#include <QDateTime>
#include <QJsonArray>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// The task form's rules apart from its state: what a save checks, the ids it stores, the rows it writes
// and the activity detail of an edit.
namespace kv::taskform {

// What the checks read.
struct CheckInput
{
    QString title;
    QString descriptionText;
    int imageCount = 0;
    QString me;                // "" when nobody is signed in
    QStringList ownerIds;      // as effectiveOwnerIds gives them
    QStringList chosenMembers; // the members field, in order
    QString creator;
    std::optional<QDateTime> due;
};

// The first failed check's message, in order: title (or nobody signed in), description (text or an
// image), members (only while the creator is among the owners), due; none when all pass.
std::optional<QString> firstFailure(const CheckInput &in);

// The owners field's ids in order, or the signed-in user alone when the field is empty.
QStringList effectiveOwnerIds(const QStringList &ownersField, const QString &me);
// The members field's ids, then each draft's assignee not yet there, then the creator when the creator
// is not among the owners.
QStringList memberIds(const QStringList &membersField, const QList<SubtaskDraft> &drafts, const QString &creator,
                      const QStringList &ownerIds);

// The columns a create or an edit writes (without `updated_at`, `status` and `created_by`).
QJsonObject taskColumns(const QString &title, const std::optional<QString> &description, const QString &priority,
                        const QStringList &ownerIds, const QStringList &memberIds, const std::optional<QDateTime> &due);
// One `task_checklist` row per draft, `sort_order` its position.
QJsonArray subtaskRows(const QString &taskId, const QList<SubtaskDraft> &drafts, const QString &me);

// The fields an edit changed, as the activity detail ("Tiêu đề, hạn chót"), or "" when none did.
QString editedFieldsDetail(const Task &before, const QString &title, const std::optional<QString> &description,
                           const QString &priority, const std::optional<QDateTime> &due, const QStringList &memberIds,
                           const QStringList &ownerIds);

} // namespace kv::taskform
