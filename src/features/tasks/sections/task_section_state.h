#pragma once

#include "features/tasks/models/task.h"
#include "state/provider.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQml/qqml.h>

#include <optional>
#include <vector>

namespace kv {

// What the detail page's sections share: the task id they are given, the window's provider container,
// the signed-in user and the task from the user's task list, followed while the section exists. A
// subclass listens to more through `listenMore` and redraws in `inputsChanged`.
class TaskSectionState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString taskId READ taskId WRITE setTaskId NOTIFY taskIdChanged)
    Q_PROPERTY(bool hasTask READ hasTask NOTIFY changed)

public:
    explicit TaskSectionState(QObject *parent = nullptr);
    void classBegin() override {}
    void componentComplete() override;
    // For tests and hosts without a QML engine.
    void attach(ProviderContainer *container);

    const QString &taskId() const { return m_taskId; }
    void setTaskId(const QString &id);
    bool hasTask() const { return m_task.has_value(); }
    const std::optional<Task> &taskValue() const { return m_task; }
    std::optional<QString> me() const { return m_me.isEmpty() ? std::nullopt : std::optional<QString>(m_me); }

Q_SIGNALS:
    void taskIdChanged();
    void changed();

protected:
    virtual void listenMore(std::vector<ProviderSubscription> &) {}
    virtual void inputsChanged() { Q_EMIT changed(); }
    ProviderContainer *container() const { return m_container; }

private:
    void subscribe();

    ProviderContainer *m_container = nullptr;
    std::vector<ProviderSubscription> m_subs;
    QString m_taskId;
    QString m_me;
    std::optional<Task> m_task;
};

} // namespace kv
