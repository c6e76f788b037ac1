/*
 * Turns the form's fields into a verdict, JSON rows and a short text about an edit, without
 * keeping state or touching the network. A save runs effectiveOwnerIds first and hands that one
 * list to the checks, to memberIds, to taskColumns and, for an edit, to editedFieldsDetail, so
 * they agree on who the owners are. The member list depends on it too, because a creator who is
 * not an owner becomes a member.
 */
#include "features/tasks/form/task_form_rules.h"

#include "features/tasks/actions/task_activity.h"

#include <QSet>

namespace kv::taskform {

using namespace Qt::Literals::StringLiterals;

namespace {

// No due date becomes JSON null, which clears the column on an edit. The edit comparison uses this
// form as well, so two dates count as equal when their UTC texts match.
QJsonValue dueValue(const std::optional<QDateTime> &due)
{
    return due ? QJsonValue(taskwrites::utcText(*due)) : QJsonValue();
}

// Order and repeats don't count: [a, b] equals [b, a, a]. Moving another person to the front is
// therefore not reported as a change, though it does change the single-id column.
bool sameSet(const QStringList &a, const QStringList &b)
{
    const QSet<QString> first(a.begin(), a.end());
    const QSet<QString> second(b.begin(), b.end());
    return first == second;
}

} // namespace

std::optional<QString> firstFailure(const CheckInput &in)
{
    if (in.title.trimmed().isEmpty() || in.me.isEmpty())
        return u"Vui lòng nhập tiêu đề"_s;
    if (in.descriptionText.trimmed().isEmpty() && in.imageCount == 0)
        return u"Vui lòng nhập mô tả"_s;
    // A creator outside the owners may leave the field empty because memberIds adds them: owner B
    // and creator A give the members [A].
    if (in.chosenMembers.isEmpty() && in.ownerIds.contains(in.creator))
        return u"Vui lòng chọn thành viên"_s;
    if (!in.due)
        return u"Vui lòng chọn hạn chót"_s;
    return std::nullopt;
}

QStringList effectiveOwnerIds(const QStringList &ownersField, const QString &me)
{
    if (!ownersField.isEmpty())
        return ownersField;
    return me.isEmpty() ? QStringList() : QStringList{me};
}

QStringList memberIds(const QStringList &membersField, const QList<SubtaskDraft> &drafts, const QString &creator,
                      const QStringList &ownerIds)
{
    QStringList ids = membersField;
    for (const SubtaskDraft &d : drafts)
        if (d.assignee && !ids.contains(d.assignee->id()))
            ids << d.assignee->id();
    if (!creator.isEmpty() && !ownerIds.contains(creator) && !ids.contains(creator))
        ids << creator;
    return ids;
}

QJsonObject taskColumns(const QString &title, const std::optional<QString> &description, const QString &priority,
                        const QStringList &ownerIds, const QStringList &memberIds, const std::optional<QDateTime> &due)
{
    // The single-id columns take the first id, so order matters: owners [a, b] give assigned_by a
    // and assigned_by_ids [a, b]. Without members both assigned_to columns are null, while without
    // owners assigned_by_ids is an empty array.
    return QJsonObject{
        {u"title"_s, title.trimmed()},
        {u"description"_s, description ? QJsonValue(*description) : QJsonValue()},
        {u"priority"_s, priority},
        {u"assigned_by"_s, ownerIds.isEmpty() ? QJsonValue() : QJsonValue(ownerIds.first())},
        {u"assigned_by_ids"_s, QJsonArray::fromStringList(ownerIds)},
        {u"assigned_to"_s, memberIds.isEmpty() ? QJsonValue() : QJsonValue(memberIds.first())},
        {u"assigned_to_ids"_s, memberIds.isEmpty() ? QJsonValue() : QJsonValue(QJsonArray::fromStringList(memberIds))},
        {u"due_date"_s, dueValue(due)},
    };
}

QJsonArray subtaskRows(const QString &taskId, const QList<SubtaskDraft> &drafts, const QString &me)
{
    QJsonArray rows;
    for (qsizetype i = 0; i < drafts.size(); ++i) {
        const SubtaskDraft &d = drafts.at(i);
        QJsonObject row{{u"task_id"_s, taskId}, {u"title"_s, d.title}, {u"status"_s, u"in_progress"_s},
                        {u"sort_order"_s, int(i)}, {u"created_by"_s, me}};
        if (d.description)
            row.insert(u"description"_s, *d.description);
        if (d.assignee)
            row.insert(u"assignee_id"_s, d.assignee->id());
        if (d.due)
            row.insert(u"due_date"_s, taskwrites::utcText(*d.due));
        rows.append(row);
    }
    return rows;
}

QString editedFieldsDetail(const Task &before, const QString &title, const std::optional<QString> &description,
                           const QString &priority, const std::optional<QDateTime> &due, const QStringList &memberIds,
                           const QStringList &ownerIds)
{
    QStringList changed;
    if (before.title() != title.trimmed())
        changed << u"tiêu đề"_s;
    // A missing description and an empty one count as the same, so going from one to the other is
    // no edit.
    if (before.description().value_or(QString()) != description.value_or(QString()))
        changed << u"mô tả"_s;
    if (before.priority() != priority)
        changed << u"độ ưu tiên"_s;
    if (dueValue(before.dueDate()) != dueValue(due))
        changed << u"hạn chót"_s;
    QStringList previousMembers;
    for (const MiniProfile &p : before.assigneeList())
        if (p.id())
            previousMembers << *p.id();
    if (!sameSet(previousMembers, memberIds))
        changed << u"thành viên"_s;
    if (!sameSet(before.ownerIds(), ownerIds))
        changed << u"người giao việc"_s;
    if (changed.isEmpty())
        return {};
    QString detail = changed.join(u", "_s);
    // The list was not empty, so there is a first character to raise: "tiêu đề, hạn chót" becomes
    // "Tiêu đề, hạn chót".
    detail[0] = detail.at(0).toUpper();
    return detail;
}

} // namespace kv::taskform
