#pragma once

#include "features/tasks/models/task.h"

#include <QAbstractListModel>
#include <QHash>
#include <QList>

#include <iterator>

#include <optional>

namespace kv {

// The rows of a task list in their order, read in place: each task stays where it is stored while rows
// move, so a view of the rows is an index over the stored tasks.
class TaskRows
{
public:
    class const_iterator
    {
    public:
        using iterator_category = std::forward_iterator_tag;
        using value_type = Task;
        using difference_type = qsizetype;
        using pointer = const Task *;
        using reference = const Task &;
        const_iterator(const QList<Task> *bySlot, const QList<int> *slotAtRow, qsizetype row)
            : m_bySlot(bySlot), m_slotAtRow(slotAtRow), m_row(row)
        {
        }
        const Task &operator*() const { return m_bySlot->at(m_slotAtRow->at(m_row)); }
        const Task *operator->() const { return &**this; }
        const_iterator &operator++()
        {
            ++m_row;
            return *this;
        }
        bool operator==(const const_iterator &o) const { return m_row == o.m_row; }
        bool operator!=(const const_iterator &o) const { return m_row != o.m_row; }

    private:
        const QList<Task> *m_bySlot;
        const QList<int> *m_slotAtRow;
        qsizetype m_row;
    };

    TaskRows(const QList<Task> &bySlot, const QList<int> &slotAtRow) : m_bySlot(bySlot), m_slotAtRow(slotAtRow) {}
    qsizetype size() const { return m_slotAtRow.size(); }
    bool isEmpty() const { return m_slotAtRow.isEmpty(); }
    const Task &at(qsizetype row) const { return m_bySlot.at(m_slotAtRow.at(row)); }
    const Task &operator[](qsizetype row) const { return at(row); }
    const Task &first() const { return at(0); }
    const_iterator begin() const { return {&m_bySlot, &m_slotAtRow, 0}; }
    const_iterator end() const { return {&m_bySlot, &m_slotAtRow, size()}; }
    QList<Task> toList() const;

private:
    const QList<Task> &m_bySlot;
    const QList<int> &m_slotAtRow;
};

// The task list as a list model: the tasks in the list's sort order (Task::sortsBefore) and a hash from
// id to row. A whole new list is applied as a difference by id (removals, moves, inserts, changes),
// never a reset; a patch changes one row and moves it to its sorted place. Moving a row moves an index,
// never a task.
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

    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : int(m_slotAtRow.size()); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    TaskRows tasks() const { return {m_bySlot, m_slotAtRow}; }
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

    const Task &rowAt(int row) const { return m_bySlot.at(m_slotAtRow.at(row)); }
    Task &rowAt(int row) { return m_bySlot[m_slotAtRow.at(row)]; }

    // Each listed id has a slot for as long as it is listed, and its task is stored at that slot; moving
    // rows renumbers slots' rows without hashing any id again nor moving any task.
    QList<Task> m_bySlot;
    QHash<QString, int> m_slotOf;
    QList<int> m_rowOfSlot;
    QList<int> m_slotAtRow;
    QList<int> m_freeSlots;
};

} // namespace kv
