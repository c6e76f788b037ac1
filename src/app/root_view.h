#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

namespace kv {

class AppRouter;
class MainWindowApp;

// What the root view shows, and its reports to the start-up sequence of its window (the `RootView`
// singleton of Kestrovane.App). The start-up sequence makes itself known to its engine before the
// root view loads; the reports of an engine without one (tests, secondary windows) go nowhere.
class RootView : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    // The splash while the authentication state loads, the login page without a session and the
    // routed application with one.
    enum Screen { Splash, Login, App };
    Q_ENUM(Screen)

    static RootView *create(QQmlEngine *engine, QJSEngine *);
    // Where the reports of `engine`'s root view go.
    static void setStartup(QQmlEngine *engine, MainWindowApp *startup);

    // The root view shows `screen` (reported at every change).
    Q_INVOKABLE void viewShown(kv::RootView::Screen screen);
    // The routed application was built with this router.
    Q_INVOKABLE void routedAppShown(kv::AppRouter *router);

private:
    explicit RootView(MainWindowApp *startup);

    QPointer<MainWindowApp> m_startup;
};

} // namespace kv
