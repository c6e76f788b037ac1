#pragma once

#include "features/tasks/list/task_tile_view.h"
#include "features/tasks/models/task.h"
#include "state/provider.h"

#include <QObject>
#include <QPointer>
#include <QQmlParserStatus>
#include <QtQml/qqml.h>

class QQmlEngine;
class QJSEngine;

namespace kv {

class TasksNotifier;

// The tiles' texts and the cluster geometry for the list views. `minute` changes once a minute on the
// program's clock, so bindings that read it work "Hôm nay" and "Đã hết hạn" out again.
class TaskTiles : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(int minute READ minute NOTIFY minuteChanged)

public:
    // TaskTileView::DueKind for the views (a value type's enum is not reachable from QML).
    enum DueKind {
        NoDue = TaskTileView::NoDue,
        Overdue = TaskTileView::Overdue,
        Today = TaskTileView::Today,
        Plain = TaskTileView::Plain
    };
    Q_ENUM(DueKind)

    static TaskTiles *create(QQmlEngine *, QJSEngine *);

    int minute() const { return m_minute; }
    // `minute` only makes a binding read again each minute.
    Q_INVOKABLE kv::TaskTileView tile(const kv::Task &task, int minute = 0) const;
    // Text for a styled line, escaped so that it is drawn as typed.
    Q_INVOKABLE QString escaped(const QString &text) const { return text.toHtmlEscaped(); }
    Q_INVOKABLE qreal clusterOffset(int index, qreal radius) const { return assigneeClusterOffset(index, radius); }
    Q_INVOKABLE qreal clusterWidth(int count, qreal radius) const { return assigneeClusterWidth(count, radius); }

Q_SIGNALS:
    void minuteChanged();

private:
    explicit TaskTiles(QObject *parent);
    int m_minute = 0;
};

// What the task list screens do besides showing the list: pull-to-refresh (a reload they wait for) and
// the retry of a failed first load, which builds the task list afresh (a new load and a new channel).
class TasksListState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(bool refreshing READ refreshing NOTIFY refreshingChanged)

public:
    explicit TasksListState(QObject *parent = nullptr);
    void classBegin() override {}
    void componentComplete() override;
    // For tests and for hosts without a QML engine.
    void attach(ProviderContainer *container);

    bool refreshing() const { return m_refreshing; }
    // Pull-to-refresh: one reload of the list; `refreshing` until it ends. A pull while one runs waits
    // for the running one.
    Q_INVOKABLE void refresh();
    Q_INVOKABLE void retry();

Q_SIGNALS:
    void refreshingChanged();

private:
    ProviderContainer *m_container = nullptr;
    bool m_refreshing = false;
};

} // namespace kv
