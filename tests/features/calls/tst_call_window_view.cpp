// The call window application offscreen: its window options, "ready", the snapshot and speaking
// methods, the close guard, the log relay of its media controller, and its teardown.
#include "features/calls/log/call_debug_log.h"
#include "features/calls/window/call_window_bridge.h"
#include "features/calls/window/call_window_media.h"
#include "features/calls/window/call_window_session.h"
#include "quick_find.h"
#include "state/provider_scope.h"
#include "test_env.h"
#include "views/provider_watch.h"
#include "windows/window_registry.h"

#include "../../core/supabase/await_task.h"

#include <QDir>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(Kestrovane_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_ViewsPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_CallsPlugin)

using namespace kv;
using namespace Qt::Literals::StringLiterals;

class TestCallWindowView : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<WindowChannel> m_main;
    QStringList m_received; // methods from the call window, "log" lines apart
    QStringList m_logLines;
    qint64 m_id = 0;
    std::unique_ptr<ProviderScope> m_scope;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;

    bool call(const QString &method, const QJsonValue &argument = {})
    {
        const auto answer = test::awaitTask(m_main->invokeMethod(m_id, method, argument));
        return answer && answer->ok();
    }
    ProviderContainer &container() { return m_scope->container(); }
    CallWindowSnapshot snapshot(const QString &phase)
    {
        CallWindowSnapshot s;
        s.callId = u"c1"_s;
        s.groupId = u"g1"_s;
        s.phase = phase;
        s.title = u"Nhóm A"_s;
        return s;
    }

private Q_SLOTS:
    void initTestCase()
    {
        test::initTestEnvironment();
        QQuickStyle::setStyle(u"Basic"_s);
        QVERIFY(m_dir.isValid());
        setCallLogDirectoryForTesting(m_dir.path());
    }
    void init()
    {
        m_received.clear();
        m_logLines.clear();
        m_main = std::make_unique<WindowChannel>(WindowRegistry::kMainWindowId, callWindowChannelName());
        m_main->setMethodHandler([this](const WindowCall &call, WindowReply reply) {
            if (call.method == u"log")
                m_logLines.append(call.arguments.toString());
            else
                m_received.append(call.arguments.isString() ? call.method + u' ' + call.arguments.toString() : call.method);
            reply.send();
        });
        m_id = WindowRegistry::instance().createWindow(callWindowArguments());
        m_scope = std::make_unique<ProviderScope>();
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->addImportPath(u"qrc:/"_s);
        ProviderWatch::setScope(m_engine.get(), m_scope.get());
        m_engine->setInitialProperties({{u"windowId"_s, m_id}});
        m_engine->load(QUrl(u"qrc:/Kestrovane/Calls/CallWindowRoot.qml"_s));
        QVERIFY(!m_engine->rootObjects().isEmpty());
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().first());
        QVERIFY(m_window);
        runCallWindowApp(container(), m_id, m_window);
    }
    void cleanup()
    {
        m_window = nullptr;
        m_engine.reset(); // views before the providers they watch
        m_scope.reset();  // the session, the media controller and its engine
        WindowRegistry::instance().closeWindow(m_id);
        m_main.reset();
    }

    void startsHiddenWithItsOptions()
    {
        QTRY_COMPARE(m_received, QStringList{u"ready"_s});
        QVERIFY(!m_window->isVisible());
        QCOMPARE(m_window->size(), QSize(510, 720));
        QCOMPARE(m_window->minimumSize(), QSize(450, 630));
        QVERIFY(m_window->flags() & Qt::FramelessWindowHint);
        QVERIFY(m_window->flags() & Qt::WindowStaysOnTopHint);
        QCOMPARE(m_window->format().alphaBufferSize(), 8);
        QCOMPARE(m_window->color().alpha(), 0);
    }

    void closedBeforeAnyState()
    {
        QTRY_COMPARE(m_received.size(), 1);
        QVERIFY(call(u"closed"_s));
        QVERIFY(!m_window->isVisible());
        const auto media = container().read(callWindowMediaProvider);
        QVERIFY(!media->state().engine && !media->service());
        // Closing without a snapshot just hides.
        m_window->show();
        m_window->close();
        QTRY_VERIFY(!m_window->isVisible());
        QCOMPARE(m_received, QStringList{u"ready"_s});
    }

    void stateShowsOnce()
    {
        QSignalSpy visibility(m_window, &QWindow::visibleChanged);
        CallWindowSnapshot s = snapshot(u"ringing"_s);
        s.isIncoming = true;
        QVERIFY(call(u"state"_s, s.encode()));
        QVERIFY(m_window->isVisible());
        QCOMPARE(visibility.size(), 1);
        QVERIFY(call(u"state"_s, s.encode()));
        QCOMPARE(visibility.size(), 1); // already visible: neither shown nor focused again
        QCOMPARE(container().read(callWindowSnapshotProvider)->state(), std::optional(s));
        QVERIFY(!call(u"state"_s, u"{\"callId\":1}"_s)); // unreadable: the call fails
        QVERIFY(!call(u"state"_s, QJsonValue(3)));
        QVERIFY(test::findItem(m_window->contentItem(), u"callWindowSpinner"_s));
        test::saveArtifact(m_window->grabWindow(), u"call_window_frame.png"_s);
    }

    void speaking()
    {
        const auto speaking = [this] { return *container().read(callWindowSpeakingProvider); };
        QVERIFY(call(u"speaking"_s, u"[0]"_s));
        QVERIFY(speaking());
        QCOMPARE(container().read(callWindowSpeakingUidsProvider)->state(), std::set<qint64>{0});
        QVERIFY(call(u"speaking"_s));
        QVERIFY(!speaking());
        QVERIFY(call(u"speaking"_s, u"[3.7, 1]"_s));
        QCOMPARE(container().read(callWindowSpeakingUidsProvider)->state(), (std::set<qint64>{1, 3}));
        QVERIFY(!call(u"speaking"_s, u"nope"_s));
    }

    void closeGuard_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected");
        QTest::newRow("end screen") << 0 << u"dismissEnded"_s;
        QTest::newRow("incoming") << 1 << u"decline c1"_s;
        QTest::newRow("in call") << 2 << u"hangUp"_s;
    }
    void closeGuard()
    {
        QFETCH(int, kind);
        QFETCH(QString, expected);
        CallWindowSnapshot s = snapshot(u"active"_s);
        s.showEndScreen = kind == 0;
        s.isIncoming = kind == 1;
        QVERIFY(call(u"state"_s, s.encode()));
        QTRY_COMPARE(m_received.size(), 1);
        m_window->close(); // the desktop's close
        QTRY_COMPARE(m_received.size(), 2);
        QCOMPARE(m_received.last(), expected);
        QVERIFY(m_window->isVisible()); // until the main window answers
        auto *close = test::findItem(m_window->contentItem(), u"callCloseButton"_s);
        QVERIFY(close);
        QTest::mouseClick(m_window, Qt::LeftButton, {}, close->mapToScene(QPointF(22, 18)).toPoint());
        QTRY_COMPARE(m_received.size(), 3);
        QCOMPARE(m_received.last(), expected);
        QVERIFY(call(u"closed"_s));
        QVERIFY(!m_window->isVisible());
    }

    void joinFailsVisiblyAndIsRelayed()
    {
        CallWindowSnapshot s = snapshot(u"connecting"_s);
        s.channelName = u"chan-1"_s;
        s.agoraToken = u"tok"_s;
        s.myUid = 7;
        QVERIFY(call(u"state"_s, s.encode()));
        QTRY_VERIFY(!m_logLines.filter(u"CallWindowMedia join lỗi: "_s).isEmpty());
        QVERIFY(m_logLines.contains(u"[CALLMEDIA] JOIN channel=chan-1 uid=7 video=false"_s));
        QVERIFY(!m_logLines.filter(u"[SCREEN][TIMER] cửa sổ con NHẬN snapshot"_s).isEmpty());
        // The window never writes the log file itself.
        QVERIFY(!QFile::exists(QDir(m_dir.path()).filePath(u"call_debug_log.txt"_s)));
        QVERIFY(call(u"closed"_s));
        QVERIFY(!container().read(callWindowSnapshotProvider)->state());
        QTRY_VERIFY(!container().read(callWindowMediaProvider)->service());
    }
};

QTEST_MAIN(TestCallWindowView)
#include "tst_call_window_view.moc"
