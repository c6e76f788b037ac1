/*
 * Feeds the detail page from provider subscriptions and carries out its writes. A container and a
 * task id, set in either order, start the subscriptions; their callbacks store the latest values,
 * and rebuild() turns the task, user, subtasks and acknowledgements into the header and
 * description before changed() makes QML read again. Visibility takes a separate path through
 * followScreen(), which keeps the active task id in step with the page. Writes are coroutines that
 * mark the page busy through m_running and must reset it on each way out while the page still
 * exists.
 */
#include "features/tasks/detail/task_detail_state.h"

#include "features/inbox/providers/system_notifs_notifier.h"
#include "features/tasks/actions/task_actions.h"
#include "features/tasks/detail/task_detail_texts.h"
#include "features/tasks/providers/active_task.h"
#include "features/tasks/providers/deadline_ack_providers.h"
#include "features/tasks/providers/task_detail_providers.h"
#include "features/tasks/providers/task_providers.h"
#include "providers/app_visibility.h"
#include "providers/current_user.h"
#include "utils/clock.h"
#include "utils/minute_tick.h"
#include "utils/text/task_description.h"
#include "views/provider_watch.h"
#include "widgets/dialog_controller.h"
#include "widgets/toast_controller.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPointer>
#include <QQmlEngine>
#include <QVariantMap>

#include <utility>

namespace kv {

namespace {

using namespace Qt::Literals::StringLiterals;

// A value wins over a reload or an error: a list that has data stays ListData while it is
// refreshed. A null pointer counts as loading, and ListError is left for a load that ended without
// a value.
template<typename T>
int listStateOf(const std::shared_ptr<AsyncValue<QList<T>>> &v)
{
    if (!v || (!v->hasValue() && v->isLoading()))
        return TaskDetailState::ListLoading;
    if (!v->hasValue())
        return TaskDetailState::ListError;
    return TaskDetailState::ListData;
}

} // namespace

TaskDetailState::TaskDetailState(QObject *parent) : QObject(parent)
{
    connect(&appVisibilitySource(), &AppVisibilitySource::lifecycleStateChanged, this, &TaskDetailState::followScreen);
    connect(&MinuteTick::instance(), &MinuteTick::ticked, this, [this] {
        // Without log entries there is no relative time to refresh, so the tick causes no needless
        // changed().
        if (m_activityLogs.isEmpty())
            return;
        rebuildActivity(); // the entries' relative times read again
        Q_EMIT changed();
    });
}

TaskDetailState::~TaskDetailState()
{
    // QObject would drop this connection only in its own destructor, after the members
    // followScreen() uses are gone.
    disconnect(&appVisibilitySource(), nullptr, this, nullptr);
    if (m_copyTimer)
        clock().cancel(m_copyTimer);
    if (!m_activeId.isEmpty())
        clearActiveTaskId(m_activeId);
}

void TaskDetailState::componentComplete()
{
    // QML calls this once the initial properties are set, so taskId and shown already have their
    // values. Setters that ran earlier found no container and subscribed to nothing.
    ProviderScope *scope = ProviderWatch::scopeOf(qmlEngine(this));
    attach(scope ? &scope->container() : nullptr);
}

void TaskDetailState::attach(ProviderContainer *container)
{
    // The first container stays for good: a null or a second one is ignored, so a host that calls
    // attach() early keeps its own.
    if (!container || m_container)
        return;
    m_container = container;
    subscribe();
}

void TaskDetailState::setTaskId(const QString &id)
{
    if (id == m_taskId)
        return;
    m_taskId = id;
    Q_EMIT taskIdChanged();
    subscribe();
}

void TaskDetailState::setEmbedded(bool embedded)
{
    if (embedded == m_embedded)
        return;
    m_embedded = embedded;
    Q_EMIT embeddedChanged();
}

void TaskDetailState::setShown(bool shown)
{
    if (shown == m_shown)
        return;
    m_shown = shown;
    Q_EMIT shownChanged();
    followScreen();
}

bool TaskDetailState::onScreen() const
{
    return m_shown && appWindowResumed();
}

// The task on screen follows whether the user sees this page. Coming back on screen marks read what
// arrived while away, as opening the page does.
void TaskDetailState::followScreen()
{
    if (!m_container || m_taskId.isEmpty())
        return;
    const QString wanted = onScreen() ? m_taskId : QString();
    // Set before the comparison below, so a page that starts hidden, with wanted and m_activeId
    // both empty, still remembers that it was away.
    if (wanted.isEmpty())
        m_away = true;
    if (wanted == m_activeId)
        return;
    if (!m_activeId.isEmpty())
        clearActiveTaskId(m_activeId);
    m_activeId = wanted;
    if (wanted.isEmpty())
        return;
    setActiveTaskId(wanted);
    // Hiding task "A" clears the active id and sets m_away; showing it again sets "A", resets
    // m_away and marks it read. A page that opens on screen has m_away false, so nothing is marked
    // read here.
    if (std::exchange(m_away, false))
        markRead();
}

// Listens to everything the page shows for the current task id; called again when the id changes.
void TaskDetailState::subscribe()
{
    if (!m_container || m_taskId.isEmpty())
        return;
    followScreen();
    m_subs.clear();
    QPointer<TaskDetailState> self(this);
    const QString id = m_taskId;
    // The user listener below lacks the trailing true that the others pass, so m_me is filled by
    // hand before a later callback's rebuild() needs it.
    m_me = m_container->read(currentUserIdProvider) ? *m_container->read(currentUserIdProvider) : QString();
    m_subs.push_back(m_container->listen<QString>(currentUserIdProvider, [this, self](const std::shared_ptr<QString> &me) {
        if (!self)
            return;
        m_me = me ? *me : QString();
        rebuild();
    }));
    m_subs.push_back(m_container->listen<TasksNotifier>(tasksProvider, [this, self](const std::shared_ptr<TasksNotifier> &t) {
        if (!self)
            return;
        // The old notifier must be disconnected before it is replaced, or its stateChanged would
        // go on emitting changed() for a list the page no longer reads.
        if (m_tasks)
            disconnect(m_tasks.get(), nullptr, this, nullptr);
        m_tasks = t;
        if (m_tasks)
            connect(m_tasks.get(), &TasksNotifier::stateChanged, this, &TaskDetailState::changed);
        Q_EMIT changed();
    }, true));
    // No callback is needed: the subscription is held only to keep the realtime channel open.
    m_subs.push_back(m_container->listen<TaskDetailChannel>(taskDetailRealtimeProvider(id), {}, true));
    m_subs.push_back(m_container->listen<std::optional<Task>>(taskByIdProvider(id), [this, self](const auto &t) {
        if (!self)
            return;
        m_task = t ? *t : std::nullopt;
        rebuild();
    }, true));
    m_subs.push_back(m_container->listen<ChecklistValue>(taskChecklistProvider(id), [this, self](const auto &v) {
        if (!self)
            return;
        m_subtasksState = listStateOf(v);
        // A list that still has a value keeps its rows. Without one the rows are cleared, so after
        // a switch to another task the previous subtasks don't stay while the new ones load.
        if (v && v->hasValue())
            m_subtasks = v->value();
        else if (m_subtasksState != ListData)
            m_subtasks.clear();
        rebuild();
    }, true));
    m_subs.push_back(m_container->listen<DeadlineAcksValue>(taskDeadlineAcksProvider(id), [this, self](const auto &v) {
        if (!self)
            return;
        // Without a value nobody counts as having reported, so the header is built as if there
        // were no acknowledgements until they load.
        m_acks = v && v->hasValue() ? v->value() : QList<DeadlineAck>{};
        rebuild();
    }, true));
    m_subs.push_back(m_container->listen<AttachmentsValue>(taskAttachmentsProvider(id), [this, self](const auto &v) {
        if (!self)
            return;
        // -1 tells an unknown count apart from 0, which is a loaded but empty list.
        m_attachmentCount = v && v->hasValue() ? int(v->value().size()) : -1;
        Q_EMIT changed();
    }, true));
    m_subs.push_back(m_container->listen<ActivityValue>(taskActivityProvider(id), [this, self](const auto &v) {
        if (!self)
            return;
        m_activityState = listStateOf(v);
        if (v && v->hasValue())
            m_activityLogs = v->value();
        else if (m_activityState != ListData)
            m_activityLogs.clear();
        rebuildActivity();
        Q_EMIT changed();
    }, true));
}

// Formatted entries hold their time as finished text, so they are made again from the raw logs in
// m_activityLogs. This lets the minute tick refresh them without loading anything.
void TaskDetailState::rebuildActivity()
{
    m_activity.clear();
    for (const TaskActivityLog &entry : std::as_const(m_activityLogs))
        m_activity.append(taskActivityEntry(entry));
}

void TaskDetailState::rebuild()
{
    if (m_task) {
        m_header = TaskHeaderView::of(*m_task, m_me.isEmpty() ? std::nullopt : std::optional<QString>(m_me), m_subtasks,
                                      m_acks);
        const TaskDescriptionParts parts = parseTaskDescription(m_task->description());
        m_descriptionText = parts.text;
        m_descriptionImages = parts.imageUrls;
    } else {
        // An empty header has no actions and no menu, so runAction() and deleteTask() have nothing
        // to act on once the task is gone.
        m_header = {};
        m_descriptionText.clear();
        m_descriptionImages.clear();
    }
    Q_EMIT changed();
}

bool TaskDetailState::loading() const
{
    // Without a task the page is loading if there is no notifier yet, or if the notifier has no
    // list and is still fetching. Once a list is there, a missing task means it was not found, not
    // that it is pending.
    return !m_task && (!m_tasks || (!m_tasks->hasList() && m_tasks->state() == TasksNotifier::LoadState::Loading));
}

QVariantList TaskDetailState::actions() const
{
    QVariantList out;
    // The kind is not handed to QML; a press comes back as the label, which runAction() looks up
    // again.
    for (const TaskHeaderAction &a : m_header.actions)
        out.append(QVariantMap{{u"label"_s, a.label}, {u"primary"_s, a.primary}, {u"enabled"_s, a.enabled}});
    return out;
}

qreal TaskDetailState::subtaskProgress() const
{
    // Avoids dividing by zero; otherwise three done out of four give 0.75.
    if (m_subtasks.isEmpty())
        return 0;
    int done = 0;
    for (const TaskChecklistItem &s : m_subtasks)
        done += s.done() ? 1 : 0;
    return qreal(done) / qreal(m_subtasks.size());
}

QVariantList TaskDetailState::subtasks() const
{
    QVariantList out;
    for (const TaskChecklistItem &s : m_subtasks)
        out.append(QVariantMap{{u"id"_s, s.id()}, {u"title"_s, s.title()}, {u"done"_s, s.done()}});
    return out;
}

// An empty label means idle, since busy() is derived from this string.
void TaskDetailState::setRunning(const QString &label)
{
    if (label == m_running)
        return;
    m_running = label;
    Q_EMIT busyChanged();
}

void TaskDetailState::runAction(const QString &label)
{
    if (busy() || !m_task || !m_container)
        return;
    for (const TaskHeaderAction &a : m_header.actions) {
        // The label is checked against the current header, so a press on a button that is no
        // longer offered, or is disabled, does nothing.
        if (a.label != label || !a.enabled)
            continue;
        // Each case returns without advancing the loop, because a write could lead to rebuild(),
        // which replaces the list being iterated.
        switch (a.kind) {
        case TaskHeaderAction::Close:
            changeStatus(TaskStatus::kDone, label);
            return;
        case TaskHeaderAction::Reopen:
            changeStatus(TaskStatus::kInProgress, label);
            return;
        case TaskHeaderAction::ReportDone:
            reportDone();
            return;
        }
    }
}

// Both strings are taken by value: the coroutine can outlive its caller's arguments once it
// suspends, and references would dangle.
QCoro::Task<> TaskDetailState::changeStatus(QString status, QString label)
{
    // The shared pointer lives in the coroutine frame and keeps the actions object alive during
    // the wait, even if the page goes away.
    const std::shared_ptr<tasks::TaskActions> actions = m_container->read(taskActionsProvider);
    if (!actions)
        co_return;
    setRunning(label);
    QPointer<TaskDetailState> self(this);
    const Result<void> r = co_await actions->changeStatus(m_taskId, status);
    if (!self)
        co_return;
    self->setRunning({});
    if (!r.ok())
        ToastController::instance()->showAppError(u"Cập nhật trạng thái thất bại: "_s + r.error().toString());
}

QCoro::Task<> TaskDetailState::reportDone()
{
    const std::shared_ptr<tasks::TaskActions> actions = m_container->read(taskActionsProvider);
    if (!actions)
        co_return;
    setRunning(u"Báo đã xong"_s);
    QPointer<TaskDetailState> self(this);
    // Copied because the page may be given another task during the wait; the acknowledgements
    // refreshed at the end must be those of the task reported.
    const QString id = m_taskId;
    const QString code = co_await actions->confirmDeadline(id, QString(), true);
    if (!self)
        co_return;
    self->setRunning({});
    if (code == u"await_confirm")
        ToastController::instance()->showAppSuccess(u"Đã báo xong — chờ chủ nhiệm vụ xác nhận"_s);
    else if (code == u"ok")
        ToastController::instance()->showAppSuccess(u"Đã hoàn thành nhiệm vụ"_s);
    else
        ToastController::instance()->showAppError(deadlineErrorText(code));
    // Runs after a failure as well as a success, so the header's reported state is derived from
    // fresh acknowledgements either way.
    if (self->m_container)
        self->m_container->invalidate(taskDeadlineAcksProvider(id));
}

void TaskDetailState::deleteTask()
{
    if (busy() || !m_task || !m_container || !m_header.showMenu)
        return;
    confirmAndDelete();
}

QCoro::Task<> TaskDetailState::confirmAndDelete()
{
    // Busy starts before the dialog opens, so a second press can't open another one. Cancelling
    // and each early exit must therefore reset it, or the header would stay blocked.
    setRunning(u"Xoá nhiệm vụ"_s);
    QPointer<TaskDetailState> self(this);
    ConfirmOptions options;
    options.destructive = true;
    options.icon = u"delete"_s;
    const bool yes = co_await DialogController::instance()->confirm(
        u"Xoá"_s,
        u"Xoá hẳn nhiệm vụ này cùng toàn bộ task con, bình luận và tài liệu đính kèm? Hành động không thể hoàn tác."_s,
        u"Xoá nhiệm vụ"_s, options);
    if (!self)
        co_return;
    if (!yes || !self->m_container) {
        self->setRunning({});
        co_return;
    }
    const std::shared_ptr<tasks::TaskActions> actions = self->m_container->read(taskActionsProvider);
    if (!actions) {
        self->setRunning({});
        co_return;
    }
    const Result<void> r = co_await actions->deleteTask(self->m_taskId);
    if (!self)
        co_return;
    self->setRunning({});
    if (!r.ok()) {
        ToastController::instance()->showAppError(u"Xoá nhiệm vụ thất bại: "_s + r.error().toString());
        co_return;
    }
    // The selection is cleared before deleted() is emitted, so its handlers no longer find the
    // removed task selected.
    if (self->m_container)
        if (const auto selected = self->m_container->read(selectedTaskProvider))
            selected->set(std::nullopt);
    Q_EMIT self->deleted();
}

void TaskDetailState::copyDescription()
{
    if (m_descriptionText.isEmpty())
        return;
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(m_descriptionText);
    m_copied = true;
    Q_EMIT copiedChanged();
    ToastController::instance()->showAppSuccess(u"Đã sao chép mô tả"_s);
    // A second copy restarts the delay: presses at 0 and 1500 ms keep the check icon until 3500
    // ms, where the first timer would have removed it at 2000.
    if (m_copyTimer)
        clock().cancel(m_copyTimer);
    QPointer<TaskDetailState> self(this);
    m_copyTimer = clock().schedule(kCopiedMs, [self] {
        if (!self)
            return;
        // Zero means no timer is pending, so neither the destructor nor the next copy cancels one
        // that has already fired.
        self->m_copyTimer = 0;
        self->m_copied = false;
        Q_EMIT self->copiedChanged();
    });
}

void TaskDetailState::markRead()
{
    if (!m_container || m_taskId.isEmpty() || !onScreen())
        return;
    if (const auto tasks = m_container->read(tasksProvider))
        tasks->markRead(m_taskId);
    if (const auto notifs = m_container->read(systemNotifsProvider))
        notifs->markReadForTask(m_taskId);
}

} // namespace kv
