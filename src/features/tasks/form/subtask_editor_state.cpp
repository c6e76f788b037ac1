/*
 * Runs the subtask editor and writes its outcome. SubtaskEditorState collects the input, and
 * submit stores a checked draft in result() before it announces submitted. From there SubtaskAdder
 * can write the draft to the task at once: newEditor creates the editor, and write takes its
 * result and releases it. For the task form, newFormSubtaskEditor only opens an editor on one of
 * the form's drafts.
 */
#include "features/tasks/form/subtask_editor_state.h"

#include "features/tasks/actions/task_actions.h"
#include "features/tasks/form/due_chips.h"
#include "features/tasks/form/task_form_state.h"
#include "providers/profiles_providers.h"
#include "utils/clock.h"

#include <QPointer>

namespace kv {

using namespace Qt::Literals::StringLiterals;

SubtaskEditorState::SubtaskEditorState(std::shared_ptr<const PeopleCandidates> candidates,
                                       std::optional<SubtaskDraft> initial, QObject *parent)
    : QObject(parent), m_editMode(initial.has_value()), m_people(new PeoplePickModel(this))
{
    if (initial) {
        m_title = initial->title;
        m_description = initial->description.value_or(QString());
        m_assignee = initial->assignee;
        m_due = initial->due;
    }
    m_people->setCandidates(std::move(candidates));
    // Runs once the initial assignee is loaded, so that person's row starts out marked.
    syncChosen();
}

QString SubtaskEditorState::heading() const
{
    return m_editMode ? u"Sửa task con"_s : u"Thêm task con"_s;
}

QString SubtaskEditorState::submitLabel() const
{
    return m_editMode ? u"Lưu"_s : u"Thêm"_s;
}

void SubtaskEditorState::setTitle(const QString &title)
{
    if (title == m_title)
        return;
    m_title = title;
    Q_EMIT titleChanged();
}

void SubtaskEditorState::setDescription(const QString &description)
{
    if (description == m_description)
        return;
    m_description = description;
    Q_EMIT descriptionChanged();
}

QString SubtaskEditorState::dueDateLine() const
{
    // The kv:: prefix is needed: the member of the same name hides the free function.
    return kv::dueDateLine(m_due);
}

QString SubtaskEditorState::dueTimeLine() const
{
    return kv::dueTimeLine(m_due);
}

QVariantList SubtaskEditorState::dueChips() const
{
    // "Today" is read from the clock at each call, but views are told to read again only when the
    // due changes.
    return dueChipsForView(quickDueChips(clock().now().toLocalTime().date(), m_due));
}

void SubtaskEditorState::toggleList()
{
    m_people->setSearchText(QString());
    m_listOpen = !m_listOpen;
    Q_EMIT listOpenChanged();
}

void SubtaskEditorState::pickPerson(const QString &id)
{
    // Compared with the current assignee before the candidates are searched, so someone who is no
    // longer offered can still be unassigned. An unknown id leaves the assignee as it was.
    if (m_assignee && m_assignee->id() == id)
        m_assignee.reset();
    else if (const std::optional<Profile> person = m_people->candidate(id))
        m_assignee = person;
    Q_EMIT assigneeChanged();
    syncChosen();
    m_people->setSearchText(QString());
    if (m_listOpen) {
        m_listOpen = false;
        Q_EMIT listOpenChanged();
    }
}

void SubtaskEditorState::syncChosen()
{
    m_people->setChosen(m_assignee ? QStringList{m_assignee->id()} : QStringList());
}

void SubtaskEditorState::setDue(const QVariant &due)
{
    const QDateTime value = due.toDateTime();
    std::optional<QDateTime> next;
    // Any string clears the due, even one that would convert to a date; only a valid non-string
    // value is taken, in local time.
    if (due.userType() != QMetaType::QString && value.isValid())
        next = value.toLocalTime();
    if (next == m_due)
        return;
    m_due = next;
    Q_EMIT dueChanged();
}

void SubtaskEditorState::applyDueChip(int index)
{
    // Builds the chips again from the clock and the current due, the same inputs as dueChips, so
    // the index refers to the same order.
    const QList<DueChip> chips = quickDueChips(clock().now().toLocalTime().date(), m_due);
    if (index < 0 || index >= chips.size())
        return;
    m_due = chips.at(index).value;
    Q_EMIT dueChanged();
}

bool SubtaskEditorState::submit()
{
    // White space alone counts as no name. A failed check returns early and leaves m_result
    // untouched.
    const QString title = m_title.trimmed();
    if (title.isEmpty()) {
        Q_EMIT infoToast(u"Vui lòng nhập tên task con"_s);
        return false;
    }
    if (!m_due) {
        Q_EMIT infoToast(u"Vui lòng chọn hạn chót cho task con"_s);
        return false;
    }
    const QString description = m_description.trimmed();
    // Set before the signal, so a handler of submitted can already read result().
    m_result = SubtaskDraft{title, description.isEmpty() ? std::nullopt : std::optional<QString>(description), m_assignee,
                            m_due};
    Q_EMIT submitted();
    return true;
}

SubtaskAdder::SubtaskAdder(QObject *parent) : QObject(parent) {}

void SubtaskAdder::setTaskId(const QString &id)
{
    if (id == m_taskId)
        return;
    m_taskId = id;
    Q_EMIT taskIdChanged();
}

SubtaskEditorState *SubtaskAdder::newEditor()
{
    QList<Profile> profiles;
    // Without a container or loaded profiles the editor still opens, with nobody to pick. The
    // candidates are a snapshot: profiles that load later do not reach this editor.
    if (m_container)
        if (const auto all = m_container->read(allProfilesProvider); all && all->hasValue())
            profiles = all->value();
    return new SubtaskEditorState(std::make_shared<PeopleCandidates>(profiles), std::nullopt, this);
}

void SubtaskAdder::write(SubtaskEditorState *editor)
{
    if (!editor)
        return;
    const std::optional<SubtaskDraft> draft = editor->result();
    // The draft has been copied out by now, and the editor is released even when it holds none.
    // Deferred deletion lets a signal handler of the editor that is still running finish first.
    editor->deleteLater();
    if (!draft)
        return;
    QPointer<SubtaskAdder> self(this);
    // The lambda captures nothing on purpose: parameters are copied into the coroutine's frame,
    // while captures would vanish with the temporary lambda at the first suspension.
    QCoro::Task<> task = [](QPointer<SubtaskAdder> self, SubtaskDraft draft) -> QCoro::Task<> {
        QCoro::Task<Result<void>> writing = self->writeDraft(std::move(draft));
        const Result<void> r = co_await std::move(writing);
        // This object may be destroyed while the write is pending; the QPointer is then null and
        // no signal is sent.
        if (!self)
            co_return;
        if (!r.ok())
            Q_EMIT self->errorToast(u"Không tạo được task con: "_s + r.error().toString());
        else
            Q_EMIT self->written();
    }(self, *draft);
    Q_UNUSED(task);
}

QCoro::Task<Result<void>> SubtaskAdder::writeDraft(SubtaskDraft draft)
{
    // Reported as a failed result, so write shows it like any other error.
    if (!m_container)
        co_return Error::other(u"Chưa kết nối máy chủ"_s);
    // The shared pointer lives in the coroutine's frame and keeps the actions alive until the
    // write has finished.
    const std::shared_ptr<tasks::TaskActions> actions = m_container->read(taskActionsProvider);
    std::optional<QString> assigneeId;
    if (draft.assignee)
        assigneeId = draft.assignee->id();
    QCoro::Task<Result<void>> adding =
        actions->addChecklistItem(m_taskId, draft.title, draft.description, assigneeId, draft.due);
    const Result<void> result = co_await std::move(adding);
    co_return result;
}

SubtaskEditorState *newFormSubtaskEditor(TaskFormState *form, int position, QObject *parent)
{
    const QList<SubtaskDraft> drafts = form->draftList();
    std::optional<SubtaskDraft> initial;
    // A position outside the drafts leaves `initial` empty, and the editor then opens in add mode.
    // The form itself must not be null.
    if (position >= 0 && position < drafts.size())
        initial = drafts.at(position);
    return new SubtaskEditorState(form->candidates(), initial, parent);
}

} // namespace kv
