/*
 * Keeps an ordered list of tasks for Qt views by storing each task at a slot and the order apart,
 * as a list of slot numbers. An id leads through `m_slotOf` to its slot and on through
 * `m_rowOfSlot` to its row, so `m_slotAtRow` and `m_rowOfSlot` must stay inverse to each other;
 * `reindex` restores that after a row edit. `applyList` and `patch` break new data down into such
 * edits, and `tasksChanged` follows once the rows are settled.
 */
#include "features/tasks/models/task_list_model.h"

#include <QSet>

#include <algorithm>

namespace kv {

QVariant TaskListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= rowCount())
        return {};
    const Task &t = rowAt(index.row());
    switch (role) {
    case TaskRole:
        return QVariant::fromValue(t);
    case IdRole:
        return t.id();
    case TitleRole:
    case Qt::DisplayRole:
        return t.title();
    case StatusRole:
        return t.status();
    case PriorityRole:
        return t.priority();
    case DueDateRole:
        // A task without a due date yields an invalid QVariant, which QML sees as undefined.
        return t.dueDate() ? QVariant(*t.dueDate()) : QVariant();
    case CommentUnreadRole:
        return t.commentUnread();
    case ChecklistTotalRole:
        return t.checklistTotal();
    case ChecklistDoneRole:
        return t.checklistDone();
    case LastCommentContentRole:
        return t.lastCommentContent().value_or(QString());
    case LastCommentAtRole:
        return t.lastCommentAt() ? QVariant(*t.lastCommentAt()) : QVariant();
    default:
        return {};
    }
}

QHash<int, QByteArray> TaskListModel::roleNames() const
{
    return {{TaskRole, "task"},
            {IdRole, "taskId"},
            {TitleRole, "title"},
            {StatusRole, "status"},
            {PriorityRole, "priority"},
            {DueDateRole, "dueDate"},
            {CommentUnreadRole, "commentUnread"},
            {ChecklistTotalRole, "checklistTotal"},
            {ChecklistDoneRole, "checklistDone"},
            {LastCommentContentRole, "lastCommentContent"},
            {LastCommentAtRole, "lastCommentAt"}};
}

QList<Task> TaskRows::toList() const
{
    QList<Task> out;
    out.reserve(size());
    for (const Task &t : *this)
        out.append(t);
    return out;
}

const Task *TaskListModel::find(const QString &id) const
{
    // The pointer leads into `m_bySlot`, so use it before the next change of the list: an append
    // may reallocate the storage, and a freed slot is given to another task.
    const auto it = m_slotOf.constFind(id);
    return it == m_slotOf.cend() ? nullptr : &m_bySlot.at(*it);
}

void TaskListModel::reindex(int from, int to)
{
    // A range with from > to does nothing, which is what removing the last row asks for.
    for (int i = from; i <= to; ++i)
        m_rowOfSlot[m_slotAtRow.at(i)] = i;
}

void TaskListModel::moveRow(int from, int to)
{
    if (from == to)
        return;
    // Qt wants the row before which the moved one lands, counted before the move, while
    // QList::move takes the final index. Moving row 1 to row 3 therefore announces 4; moving row 3
    // to row 1 announces 1.
    beginMoveRows({}, from, from, {}, to > from ? to + 1 : to);
    m_slotAtRow.move(from, to);
    endMoveRows();
    reindex(std::min(from, to), std::max(from, to));
}

void TaskListModel::insertRow(int row, const Task &task)
{
    int slot;
    if (!m_freeSlots.isEmpty()) {
        // A freed slot is used again before the storage grows, so `m_bySlot` is never longer than
        // the most rows held at one time since the last fill from empty.
        slot = m_freeSlots.takeLast();
    } else {
        slot = int(m_rowOfSlot.size());
        m_rowOfSlot.append(-1);
        m_bySlot.append(Task());
    }
    beginInsertRows({}, row, row);
    m_bySlot[slot] = task;
    m_slotAtRow.insert(row, slot);
    m_slotOf.insert(task.id(), slot);
    endInsertRows();
    reindex(row, int(m_slotAtRow.size()) - 1);
}

void TaskListModel::removeRow(int row)
{
    const int slot = m_slotAtRow.at(row);
    beginRemoveRows({}, row, row);
    // The id is read from the slot here, before the slot is emptied below.
    m_slotOf.remove(m_bySlot.at(slot).id());
    m_slotAtRow.removeAt(row);
    endRemoveRows();
    m_bySlot[slot] = Task();
    m_rowOfSlot[slot] = -1;
    m_freeSlots.append(slot);
    reindex(row, int(m_slotAtRow.size()) - 1);
}

void TaskListModel::applyList(const QList<Task> &sorted)
{
    if (m_slotAtRow.isEmpty()) {
        if (sorted.isEmpty())
            return;
        const int n = int(sorted.size());
        beginInsertRows({}, 0, n - 1);
        // Filling an empty list takes one insert signal for all rows. Slot i becomes row i, and
        // the old free slots are dropped because the storage they pointed into is replaced.
        m_bySlot = sorted;
        m_slotOf.clear();
        m_slotOf.reserve(n);
        m_rowOfSlot.resize(n);
        m_slotAtRow.resize(n);
        m_freeSlots.clear();
        for (int i = 0; i < n; ++i) {
            m_slotOf.insert(m_bySlot.at(i).id(), i);
            m_rowOfSlot[i] = i;
            m_slotAtRow[i] = i;
        }
        endInsertRows();
        Q_EMIT tasksChanged();
        return;
    }
    QSet<QString> wanted;
    wanted.reserve(sorted.size());
    for (const Task &t : sorted)
        wanted.insert(t.id());
    bool changed = false;
    // Removals from the end, so that the rows before stay where they are.
    for (int i = int(m_slotAtRow.size()) - 1; i >= 0; --i) {
        if (wanted.contains(rowAt(i).id()))
            continue;
        removeRow(i);
        changed = true;
    }
    // Rows before i are final; each wanted task is moved up, inserted or changed at i.
    for (int i = 0; i < sorted.size(); ++i) {
        const Task &t = sorted.at(i);
        // As ids are unique and rows before i are placed, a listed task is found at i or later, so
        // moves here only go up. With rows A B C and wanted C A D, B is already removed, C moves
        // from 1 to 0, A is then at 1, and D is inserted at 2.
        const int from = rowOf(t.id());
        if (from < 0) {
            insertRow(i, t);
            changed = true;
            continue;
        }
        if (from != i) {
            moveRow(from, i);
            changed = true;
        }
        if (rowAt(i) != t) {
            rowAt(i) = t;
            const QModelIndex at = index(i);
            Q_EMIT dataChanged(at, at);
            changed = true;
        }
    }
    if (changed)
        Q_EMIT tasksChanged();
}

bool TaskListModel::patch(const Task &task)
{
    const int from = rowOf(task.id());
    if (from < 0)
        return false;
    // The new task is stored before its place is known; the searches below leave out row `from`,
    // so they compare it only with the other rows.
    rowAt(from) = task;
    // Its sorted place among the others: the rows before `from` and after it are in order already.
    // Binary searches over the rows: the first row before `from` that the task sorts before, or the
    // last row after it that sorts before the task.
    int to = from;
    const int n = rowCount();
    if (from > 0 && Task::sortsBefore(task, rowAt(from - 1))) {
        int lo = 0, hi = from; // upper bound in [0, from)
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (Task::sortsBefore(task, rowAt(mid)))
                hi = mid;
            else
                lo = mid + 1;
        }
        to = lo;
    } else if (from + 1 < n && Task::sortsBefore(rowAt(from + 1), task)) {
        int lo = from + 1, hi = n; // lower bound in (from, n)
        while (lo < hi) {
            const int mid = lo + (hi - lo) / 2;
            if (Task::sortsBefore(rowAt(mid), task))
                lo = mid + 1;
            else
                hi = mid;
        }
        // Taking the task out of `from` shifts the rows after it up by one. From row 1, with rows
        // 2 and 3 sorting before the task, lo ends at 4 and the task lands at 3.
        to = lo - 1;
    }
    moveRow(from, to);
    const QModelIndex at = index(to);
    Q_EMIT dataChanged(at, at);
    Q_EMIT tasksChanged();
    return true;
}

bool TaskListModel::patchInPlace(const Task &task)
{
    const int row = rowOf(task.id());
    if (row < 0)
        return false;
    // The id is the same, so the slot and row indexes stay right without any update.
    rowAt(row) = task;
    const QModelIndex at = index(row);
    Q_EMIT dataChanged(at, at);
    Q_EMIT tasksChanged();
    return true;
}

bool TaskListModel::removeTask(const QString &id)
{
    const int row = rowOf(id);
    if (row < 0)
        return false;
    removeRow(row);
    Q_EMIT tasksChanged();
    return true;
}

} // namespace kv
