#pragma once

#include "features/tasks/models/task.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>

#include <optional>

namespace kv {

// The task list as a list model: one list in the list's sort order (Task::sortsBefore) and a hash from
// id to row. A whole new list is applied as a difference by id (removals, moves, inserts, changes),
// never a reset; a patch changes one row and moves it to its sorted place.
class TaskListModel : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role {
        TaskRole = Qt::UserRole + 1, // the whole Task
        IdRole,
        TitleRole,
        StatusRole,
        PriorityRole,
        DueDateRole,
        CommentUnreadRole,
        ChecklistTotalRole,
        ChecklistDoneRole,
        LastCommentContentRole,
        LastCommentAtRole,
    };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_rows.size()); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<Task> &tasks() const { return m_rows; }
    // The row of the task with that id, or -1.
    int rowOf(const QString &id) const
    {
        const auto it = m_slotOf.constFind(id);
        return it == m_slotOf.cend() ? -1 : m_rowOfSlot.at(*it);
    }
    const Task *find(const QString &id) const;

    // Makes the list `sorted` (already in sort order, ids unique).
    void applyList(const QList<Task> &sorted);
    // Replaces the task with the same id and moves it to its sorted place; false when it is not listed.
    bool patch(const Task &task);
    // Replaces the task with the same id where it stands (the sort keys did not change).
    bool patchInPlace(const Task &task);
    bool removeTask(const QString &id);

Q_SIGNALS:
    // Any change of the rows (for sums and watchers that do not follow the model's own signals).
    void tasksChanged();

private:
    void moveRow(int from, int to);
    void insertRow(int row, const Task &task);
    void removeRow(int row);
    void reindex(int from, int to); // the rows of the slots at rows from..to (inclusive)

    // Each listed id has a slot for as long as it is listed; moving rows renumbers slots' rows without
    // hashing any id again.
    QList<Task> m_rows;
    QHash<QString, int> m_slotOf;
    QList<int> m_rowOfSlot;
    QList<int> m_slotAtRow;
    QList<int> m_freeSlots;
};

} // namespace kv
