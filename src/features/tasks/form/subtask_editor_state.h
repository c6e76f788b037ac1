#pragma once

#include "features/tasks/form/people_models.h"
#include "features/tasks/form/subtask_draft.h"
#include "state/provider.h"
#include "utils/result.h"

#include <QObject>
#include <QString>
#include <QVariantList>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace kv {

class TaskFormState;

// One opening of the subtask editor: the name, the description, who does it (a searchable list of the
// candidates) and the due, started from an initial draft (edit mode: "Sửa task con", "Lưu") or empty
// ("Thêm task con", "Thêm"). It writes nothing: `submit` checks the input and announces the draft.
class SubtaskEditorState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool editMode READ editMode CONSTANT)
    Q_PROPERTY(QString heading READ heading CONSTANT)
    Q_PROPERTY(QString submitLabel READ submitLabel CONSTANT)
    Q_PROPERTY(QString title READ title WRITE setTitle NOTIFY titleChanged)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY descriptionChanged)
    Q_PROPERTY(bool hasAssignee READ hasAssignee NOTIFY assigneeChanged)
    Q_PROPERTY(QString assigneeName READ assigneeName NOTIFY assigneeChanged)
    Q_PROPERTY(QString assigneeAvatar READ assigneeAvatar NOTIFY assigneeChanged)
    Q_PROPERTY(bool listOpen READ listOpen NOTIFY listOpenChanged)
    Q_PROPERTY(kv::PeoplePickModel *people READ people CONSTANT)
    Q_PROPERTY(bool hasDue READ hasDue NOTIFY dueChanged)
    Q_PROPERTY(QDateTime due READ dueValue NOTIFY dueChanged)
    Q_PROPERTY(QString dueDateLine READ dueDateLine NOTIFY dueChanged)
    Q_PROPERTY(QString dueTimeLine READ dueTimeLine NOTIFY dueChanged)
    Q_PROPERTY(QVariantList dueChips READ dueChips NOTIFY dueChanged)

public:
    SubtaskEditorState(std::shared_ptr<const PeopleCandidates> candidates, std::optional<SubtaskDraft> initial,
                       QObject *parent = nullptr);

    bool editMode() const { return m_editMode; }
    QString heading() const;
    QString submitLabel() const;
    const QString &title() const { return m_title; }
    void setTitle(const QString &title);
    const QString &description() const { return m_description; }
    void setDescription(const QString &description);
    bool hasAssignee() const { return m_assignee.has_value(); }
    QString assigneeName() const { return m_assignee ? m_assignee->displayName() : QString(); }
    QString assigneeAvatar() const { return m_assignee ? m_assignee->avatarUrl().value_or(QString()) : QString(); }
    const std::optional<Profile> &assignee() const { return m_assignee; }
    bool listOpen() const { return m_listOpen; }
    PeoplePickModel *people() const { return m_people; }
    bool hasDue() const { return m_due.has_value(); }
    const std::optional<QDateTime> &due() const { return m_due; }
    QDateTime dueValue() const { return m_due.value_or(QDateTime()); }
    QString dueDateLine() const;
    QString dueTimeLine() const;
    QVariantList dueChips() const;

    // The assignee tile: opens or closes the list, emptying its search either way.
    Q_INVOKABLE void toggleList();
    // A row: the chosen person is unassigned, anyone else chosen; the list closes and its search empties.
    Q_INVOKABLE void pickPerson(const QString &id);
    // A date-time sets the due; "clear" or an invalid value removes it.
    Q_INVOKABLE void setDue(const QVariant &due);
    Q_INVOKABLE void applyDueChip(int index);
    // Checks the name, then the due (an info toast for the first missing one); true and `submitted` when the
    // draft is complete.
    Q_INVOKABLE bool submit();
    const std::optional<SubtaskDraft> &result() const { return m_result; }

Q_SIGNALS:
    void titleChanged();
    void descriptionChanged();
    void assigneeChanged();
    void listOpenChanged();
    void dueChanged();
    void infoToast(const QString &message);
    void submitted();

private:
    void syncChosen();

    bool m_editMode;
    QString m_title;
    QString m_description;
    std::optional<Profile> m_assignee;
    std::optional<QDateTime> m_due;
    bool m_listOpen = false;
    PeoplePickModel *m_people;
    std::optional<SubtaskDraft> m_result;
};

// Adding a subtask from the task detail at once: the editor over the directory's people (not bots, not
// disabled), and the write of its draft through the task actions ("Không tạo được task con: " and the
// error when it fails).
class SubtaskAdder : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString taskId READ taskId WRITE setTaskId NOTIFY taskIdChanged)

public:
    explicit SubtaskAdder(QObject *parent = nullptr);

    void attach(ProviderContainer *container) { m_container = container; }
    const QString &taskId() const { return m_taskId; }
    void setTaskId(const QString &id);

    // A new editor (owned by this object) for one opening.
    Q_INVOKABLE kv::SubtaskEditorState *newEditor();
    // Writes the editor's draft to the task (nothing when it has none), then releases the editor.
    Q_INVOKABLE void write(kv::SubtaskEditorState *editor);
    QCoro::Task<Result<void>> writeDraft(SubtaskDraft draft);

Q_SIGNALS:
    void taskIdChanged();
    void errorToast(const QString &message);
    void written();

private:
    ProviderContainer *m_container = nullptr;
    QString m_taskId;
};

// The editor for the task form's draft at `position` (-1: a new one), over the form's candidates.
SubtaskEditorState *newFormSubtaskEditor(TaskFormState *form, int position, QObject *parent);

} // namespace kv
