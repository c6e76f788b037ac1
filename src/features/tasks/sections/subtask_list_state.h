#pragma once

#include "features/tasks/models/task_detail_records.h"
#include "features/tasks/sections/task_section_state.h"

#include <QVariantList>

#include <QCoro/QCoroTask>

namespace kv {

class SubtaskEditorState;

// The rows of "Công việc cần làm": the task's subtasks in display order (open first, by due, then by sort
// order), the first seven while collapsed, and each row's texts and controls for the signed-in user. Its
// writes go through the task actions; a failure shows "Không nhận được task con: ", "Không sửa được task
// con: ", "Không xoá được task con: " or "Cập nhật trạng thái thất bại: " with the error, unless the list
// has left the screen.
class TaskSubtaskList : public kv::TaskSectionState
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QVariantList rows READ rows NOTIFY changed)
    Q_PROPERTY(bool expanded READ expanded WRITE setExpanded NOTIFY changed)
    Q_PROPERTY(bool hasToggle READ hasToggle NOTIFY changed)
    Q_PROPERTY(QString toggleText READ toggleText NOTIFY changed)

public:
    explicit TaskSubtaskList(QObject *parent = nullptr);

    // Each row: id, title, description ("" when blank), done, status, statusLabel, statusDone,
    // assigneeName, assigneeAvatar, hasAssignee, dueText ("" without a due), overdue, statusButton, claim,
    // manage, actionLabel, actionPrimary, actionTarget.
    QVariantList rows() const;
    bool expanded() const { return m_expanded; }
    void setExpanded(bool expanded);
    bool hasToggle() const { return m_items.size() > kShown; }
    QString toggleText() const;
    // The rows in display order, all of them.
    const QList<TaskChecklistItem> &items() const { return m_items; }

    Q_INVOKABLE void toggle() { setExpanded(!m_expanded); }
    Q_INVOKABLE void changeStatus(const QString &subtaskId, const QString &target);
    Q_INVOKABLE void claim(const QString &subtaskId);
    // "Xoá task con": asks first, writes only on "Xoá".
    Q_INVOKABLE void remove(const QString &subtaskId);
    // The subtask editor filled with the row's values, owned by this list until `writeEdit`.
    Q_INVOKABLE kv::SubtaskEditorState *editorFor(const QString &subtaskId);
    // Writes the editor's draft to the subtask when it was submitted, then releases the editor.
    Q_INVOKABLE void writeEdit(const QString &subtaskId, kv::SubtaskEditorState *editor);

    static constexpr int kShown = 7;

protected:
    void listenMore(std::vector<ProviderSubscription> &subs) override;
    void inputsChanged() override;

private:
    std::optional<TaskChecklistItem> item(const QString &id) const;
    QCoro::Task<> confirmAndDelete(QString subtaskId, QString title);

    QList<TaskChecklistItem> m_items;
    bool m_expanded = false;
};

} // namespace kv
