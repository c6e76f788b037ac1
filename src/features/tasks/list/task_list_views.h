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

// What the task views read of the tiles: the due's kinds, and the escaping of text for a styled line.
class TaskTiles : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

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

    // Text for a styled line, escaped so that it is drawn as typed.
    Q_INVOKABLE QString escaped(const QString &text) const { return text.toHtmlEscaped(); }

private:
    using QObject::QObject;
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
