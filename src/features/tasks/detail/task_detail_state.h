#pragma once

#include "features/tasks/detail/task_detail_header.h"
#include "features/tasks/models/task.h"
#include "features/tasks/models/task_detail_records.h"
#include "state/provider.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqml.h>

#include <QCoro/QCoroTask>

#include <optional>
#include <vector>

namespace kv {

class TasksNotifier;

// The task detail page's state: the task from the user's task list, the header the user's role and the
// task's subtasks and acknowledgements give, the description, the section counts and the activity log,
// and the header's writes. While it exists its detail channel stays open; while it is also `shown` (its
// view visible: branch, stack and pane) and the main window is resumed, the task is the one on screen
// (`activeTaskId`): its new comments neither count as unread nor raise notifications, and coming back on
// screen marks what arrived meanwhile read.
//
// The header's writes are single-flight: while a status change, the report or the delete runs, `busy` is
// set, `running` names the button that runs, and further presses do nothing. Every continuation checks that
// the page still exists before it shows a toast or changes anything.
class TaskDetailState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString taskId READ taskId WRITE setTaskId NOTIFY taskIdChanged)
    Q_PROPERTY(bool embedded READ embedded WRITE setEmbedded NOTIFY embeddedChanged)
    Q_PROPERTY(bool shown READ shown WRITE setShown NOTIFY shownChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY changed)
    Q_PROPERTY(bool hasTask READ hasTask NOTIFY changed)
    Q_PROPERTY(kv::Task task READ task NOTIFY changed)
    Q_PROPERTY(bool done READ done NOTIFY changed)
    Q_PROPERTY(QVariantList actions READ actions NOTIFY changed)
    Q_PROPERTY(QString hint READ hint NOTIFY changed)
    Q_PROPERTY(bool hintStrong READ hintStrong NOTIFY changed)
    Q_PROPERTY(bool showMenu READ showMenu NOTIFY changed)
    Q_PROPERTY(bool menuCanEdit READ menuCanEdit NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(QString running READ running NOTIFY busyChanged)
    Q_PROPERTY(QString descriptionText READ descriptionText NOTIFY changed)
    Q_PROPERTY(QStringList descriptionImages READ descriptionImages NOTIFY changed)
    Q_PROPERTY(bool copied READ copied NOTIFY copiedChanged)
    Q_PROPERTY(int subtasksState READ subtasksState NOTIFY changed)
    Q_PROPERTY(int subtaskCount READ subtaskCount NOTIFY changed)
    Q_PROPERTY(qreal subtaskProgress READ subtaskProgress NOTIFY changed)
    Q_PROPERTY(QVariantList subtasks READ subtasks NOTIFY changed)
    Q_PROPERTY(int attachmentCount READ attachmentCount NOTIFY changed)
    Q_PROPERTY(int activityState READ activityState NOTIFY changed)
    Q_PROPERTY(QVariantList activity READ activity NOTIFY changed)

public:
    // The load state of a per-task list: nothing loaded yet, failed with nothing loaded, or loaded.
    enum ListState { ListLoading, ListError, ListData };
    Q_ENUM(ListState)

    static constexpr qint64 kCopiedMs = 2000;

    explicit TaskDetailState(QObject *parent = nullptr);
    ~TaskDetailState() override;
    void classBegin() override {}
    void componentComplete() override;
    // For tests and for hosts without a QML engine.
    void attach(ProviderContainer *container);

    QString taskId() const { return m_taskId; }
    void setTaskId(const QString &id);
    bool embedded() const { return m_embedded; }
    void setEmbedded(bool embedded);
    bool shown() const { return m_shown; }
    void setShown(bool shown);
    // Shown in a resumed window: what the user sees now.
    bool onScreen() const;

    bool loading() const;
    bool hasTask() const { return m_task.has_value(); }
    Task task() const { return m_task.value_or(Task()); }
    bool done() const { return m_task && m_task->status() == TaskStatus::kDone; }
    const TaskHeaderView &header() const { return m_header; }
    QVariantList actions() const;
    QString hint() const { return m_header.hint; }
    bool hintStrong() const { return m_header.hintStrong; }
    bool showMenu() const { return m_header.showMenu; }
    bool menuCanEdit() const { return m_header.menuCanEdit; }
    bool busy() const { return !m_running.isEmpty(); }
    QString running() const { return m_running; }
    QString descriptionText() const { return m_descriptionText; }
    QStringList descriptionImages() const { return m_descriptionImages; }
    bool copied() const { return m_copied; }
    int subtasksState() const { return m_subtasksState; }
    // -1 while not loaded (no count badge).
    int subtaskCount() const { return m_subtasksState == ListData ? int(m_subtasks.size()) : -1; }
    qreal subtaskProgress() const;
    QVariantList subtasks() const;
    int attachmentCount() const { return m_attachmentCount; }
    int activityState() const { return m_activityState; }
    QVariantList activity() const { return m_activity; }

    // The header button with this label: "Hoàn thành" and "Xác nhận hoàn thành" close the task, "Mở lại"
    // reopens it, "Báo đã xong" reports the user's work done. Nothing while another runs.
    Q_INVOKABLE void runAction(const QString &label);
    // Asks "Xoá nhiệm vụ", then deletes; `deleted` follows a successful delete (the selection is cleared).
    Q_INVOKABLE void deleteTask();
    // The description's text (without image lines) to the clipboard, "Đã sao chép mô tả", and the check
    // icon for 2 s.
    Q_INVOKABLE void copyDescription();
    // The task's comments and system notifications read; the page calls it after its first frame. Nothing
    // while the task is not on screen.
    Q_INVOKABLE void markRead();

Q_SIGNALS:
    void taskIdChanged();
    void embeddedChanged();
    void shownChanged();
    void changed();
    void busyChanged();
    void copiedChanged();
    void deleted();

private:
    void subscribe();
    void followScreen();
    void rebuild();
    void rebuildActivity();
    void setRunning(const QString &label);
    QCoro::Task<> changeStatus(QString status, QString label);
    QCoro::Task<> reportDone();
    QCoro::Task<> confirmAndDelete();

    ProviderContainer *m_container = nullptr;
    std::vector<ProviderSubscription> m_subs;
    std::shared_ptr<TasksNotifier> m_tasks;
    QString m_taskId;
    QString m_activeId; // the id this page set as the task on screen
    bool m_embedded = false;
    bool m_shown = true;
    bool m_away = false; // was off screen since it was last marked read
    QString m_me;
    std::optional<Task> m_task;
    QList<TaskChecklistItem> m_subtasks;
    QList<DeadlineAck> m_acks;
    int m_subtasksState = ListLoading;
    int m_attachmentCount = -1;
    int m_activityState = ListLoading;
    QList<TaskActivityLog> m_activityLogs;
    QVariantList m_activity;
    TaskHeaderView m_header;
    QString m_descriptionText;
    QStringList m_descriptionImages;
    QString m_running;
    bool m_copied = false;
    quint64 m_copyTimer = 0;
};

} // namespace kv
