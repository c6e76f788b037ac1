/*
 * Describes the tasks feature to the application: its pages, the save action, the count badge, the
 * handler for tapped task notifications and an install step. The install step registers the hooks
 * and the function that selects a task. A later tap uses that function on a wide window and
 * otherwise navigates to the task's page.
 */
#include "features/tasks/tasks_feature.h"

#include "features/tasks/providers/feature_task_seams.h"
#include "features/tasks/providers/task_providers.h"
#include "services/navigation/navigator.h"

#include <QUrl>

namespace kv {

namespace {

// "task:<id>": on a wide window the task is selected in the tasks branch's detail panel; on a narrow
// one its page is pushed above the tasks branch.
void openTask(const PushService::TapTarget &target, const QString &taskId)
{
    const auto &select = PushService::taskSelector();
    // Selecting needs a container, a registered selector and a wide window; lacking any of them,
    // the task opens as a page, so a tap still leads to it.
    if (target.container && select && target.wideWindow) {
        select(*target.container, taskId);
        target.navigator.go(QStringLiteral("/tasks"));
        return;
    }
    target.navigator.go(QStringLiteral("/tasks"));
    // The id is percent-encoded to stay one path segment: "a/b" becomes "a%2Fb".
    target.navigator.push(QStringLiteral("/tasks/") + QString::fromLatin1(QUrl::toPercentEncoding(taskId)));
}

void selectTask(ProviderContainer &container, const QString &taskId)
{
    if (const auto selected = container.read(selectedTaskProvider))
        selected->set(taskId);
}

} // namespace

FeatureDescriptor tasksFeature()
{
    FeatureDescriptor d;
    d.name = QStringLiteral("tasks");
    d.pages.append({QStringLiteral("TasksPage"), QUrl(QStringLiteral("qrc:/Kestrovane/Tasks/list/TasksPage.qml")),
                    QStringLiteral("Nhiệm vụ")});
    d.pages.append({QStringLiteral("TaskDetailPage"),
                    QUrl(QStringLiteral("qrc:/Kestrovane/Tasks/detail/TaskDetailPage.qml")),
                    QStringLiteral("Chi tiết nhiệm vụ")});
    d.pages.append({QStringLiteral("TaskFormPage"), QUrl(QStringLiteral("qrc:/Kestrovane/Tasks/form/TaskFormPage.qml")),
                    QStringLiteral("Nhiệm vụ")});
    d.pages.append({QStringLiteral("TaskHtmlViewerPage"),
                    QUrl(QStringLiteral("qrc:/Kestrovane/Tasks/attachments/TaskHtmlViewerPage.qml")),
                    QStringLiteral("Tài liệu HTML")});
    // The task form's save button in the desktop chrome's top bar.
    d.topBarActions.insert(QStringLiteral("TaskFormPage"), QUrl(QStringLiteral("qrc:/Kestrovane/Tasks/form/TaskSaveAction.qml")));
    // A missing count is delivered as 0, so the badge gets a number either way.
    d.badges.insert(kBadgeTaskCount, [](Ref &ref, std::function<void(int)> deliver) {
        ref.listen<int>(
            myTaskCountProvider,
            [deliver = std::move(deliver)](const std::shared_ptr<int> &count) { deliver(count ? *count : 0); }, true);
    });
    d.tapHandlers.insert(QStringLiteral("task:"), &openTask);
    d.install = [](ShellSources &s) {
        // Static, so the pointers registered below stay valid after this function returns, and a
        // repeated install registers the same objects again. It also lets the `selectTask` lambda
        // use `hooks` without a capture.
        static FeatureTaskHooks hooks;
        static FeatureTaskActions actions;
        setTaskHooks(&hooks);
        setTaskActions(&actions);
        PushService::setTaskSelector(&selectTask);
        s.selectTask = [](Ref &ref, const QString &taskId) { hooks.selectTask(ref, taskId); };
    };
    return d;
}

} // namespace kv
