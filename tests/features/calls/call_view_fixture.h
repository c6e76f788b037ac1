#pragma once

// The signed-in main window that the call views' tests drive (one program against the local backend, on
// a clock the tests move), with the lookups and clicks they share.
#include "app_view_fixture.h"
#include "fake_rtc_engine.h"
#include "features/calls/window/call_window_bridge.h"
#include "router/app_router.h"
#include "router/router_provider.h"
#include "utils/clock.h"
#include "warning_log.h"

#include <QImage>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QTest>

#include <memory>

Q_IMPORT_QML_PLUGIN(Kestrovane_AppPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_AuthPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_ChatPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_CallsPlugin)

namespace kv::test {

class CallViewFixture
{
protected:
    DevBackendProcess m_backend;
    std::unique_ptr<MainWindowApp> m_app;
    QQuickWindow *m_window = nullptr;
    // Left alive on purpose: the shared backend client outlives the test object and stops the timers it
    // scheduled on this clock when the application ends.
    FakeClock &m_fake = *new FakeClock(QDateTime::currentDateTimeUtc());
    // An engine that can carry calls, as a machine with one has.
    std::shared_ptr<FakeRtcWorld> m_engines = FakeRtcWorld::install();

    // The program against the local backend, signed in, 480 px wide: once per test program.
    bool startApp()
    {
        if (!prepareAppViews(m_backend))
            return false;
        // The call window runs here, with the engine installed above.
        CallWindowBridge::setDefaultHostFactory([] { return CallWindowBridge::inProcessHost(); });
        m_app = std::make_unique<MainWindowApp>();
        m_window = startSignedIn(*m_app);
        if (!m_window)
            return false;
        m_window->resize(480, 800);
        return true;
    }
    // Before each case: no QML warning passes, the seed's data afresh, the chat list, the tests' clock.
    bool beginCase()
    {
        test::failOnQmlFaults();
        if (!m_backend.resetData())
            return false;
        router()->go(QStringLiteral("/chat"));
        setClock(&m_fake);
        return true;
    }

    ProviderContainer &container() { return m_app->scope().container(); }
    AppRouter *router() { return container().read(routerProvider).get(); }
    // The first shown item of that name.
    QQuickItem *one(const QString &name) const
    {
        const QList<QQuickItem *> items = shownItems(m_window->contentItem(), name);
        return items.isEmpty() ? nullptr : items.first();
    }
    QString textOf(const QString &name) const { return one(name) ? one(name)->property("text").toString() : QString(); }
    void click(const QString &name)
    {
        QQuickItem *item = one(name);
        QVERIFY2(item, qPrintable(name));
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centre.toPoint());
    }
    void grab(const QString &file)
    {
        QTest::qWait(300);
        const QImage image = m_window->grabWindow();
        QVERIFY(!image.isNull());
        saveArtifact(image, file);
    }
};

} // namespace kv::test
