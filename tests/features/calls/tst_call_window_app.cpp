// The call window through the program's own window dispatch, as the main window drives it: created
// hidden by the bridge, shown by its first "state", hidden by "closed" and kept for the next call,
// and torn down at the end the way the program ends (secondary windows first, then the main
// window's providers), after which the test program exits by itself.
#include "app/secondary_windows.h"
#include "features/calls/log/call_debug_log.h"
#include "features/calls/window/call_window_bridge.h"
#include "test_env.h"
#include "utils/async.h"
#include "windows/window_registry.h"

#include <QGuiApplication>
#include <QQmlExtensionPlugin>
#include <QQuickStyle>
#include <QTemporaryDir>
#include <QWindow>
#include <QtTest>

Q_IMPORT_QML_PLUGIN(Kestrovane_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_ViewsPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_CallsPlugin)

using namespace kv;
using namespace Qt::Literals::StringLiterals;

class TestCallWindowApp : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::optional<CallState> m_active;

    QWindow *callWindow() const
    {
        for (QWindow *w : QGuiApplication::topLevelWindows()) {
            if (w->title() == u"Cuộc gọi"_s)
                return w;
        }
        return nullptr;
    }

private Q_SLOTS:
    void initTestCase()
    {
        test::initTestEnvironment();
        QQuickStyle::setStyle(u"Basic"_s);
        QVERIFY(m_dir.isValid());
        setCallLogDirectoryForTesting(m_dir.path());
        installSecondaryWindowDispatch();
    }

    // A failed check must not leave a window for static destruction.
    void cleanup() { shutdownSecondaryWindows(); }

    void followsTheCallAndEndsCleanly()
    {
        CallWindowBridge::Sources sources;
        sources.ringingId = [] { return std::optional<QString>(); };
        sources.activeCall = [this] { return m_active; };
        sources.endedState = [] { return std::optional<CallEndedState>(); };
        sources.fetchCall = [](QString) -> QCoro::Task<std::optional<Call>> { co_return std::nullopt; };
        auto bridge = std::make_unique<CallWindowBridge>(Ref(), CallWindowBridge::defaultHost(), sources);
        bridge->attach();
        QCOMPARE(secondaryWindowCount(), 0); // nothing to show, no window

        const Call call = Call::fromJson(QJsonObject{{u"id"_s, u"c1"_s}, {u"group_id"_s, u"g1"_s}, {u"caller_id"_s, u"u2"_s},
                                                     {u"channel_name"_s, u"chan"_s}, {u"status"_s, u"active"_s}})
                              .value();
        m_active = CallState::accepted(call).copyWith({.myUid = 7, .agoraToken = u"tok"_s});
        bridge->sync();
        QTRY_VERIFY(callWindow() && callWindow()->isVisible());
        QCOMPARE(secondaryWindowCount(), 1);
        QTRY_VERIFY(bridge->shown());
        QWindow *window = callWindow();
        QVERIFY(window->flags() & Qt::WindowStaysOnTopHint);
        QVERIFY(window->flags() & Qt::FramelessWindowHint);

        // The window's log lines reach the main window's file.
        const QString logFile = m_dir.filePath(u"call_debug_log.txt"_s);
        const auto logText = [&logFile] {
            QFile file(logFile);
            return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
        };
        QTRY_VERIFY(logText().contains(u"CallWindowMedia join lỗi: "_s));
        QVERIFY(logText().contains(u"[CALLMEDIA] JOIN channel=chan uid=7 video=false"_s));

        // Its close button asks the call to hang up; the window stays until the answer.
        window->close();
        QTest::qWait(50);
        QVERIFY(window->isVisible());

        m_active.reset();
        bridge->sync();
        QTRY_VERIFY(!window->isVisible());
        QCOMPARE(secondaryWindowCount(), 1); // kept for the next call

        m_active = CallState::accepted(call);
        bridge->sync();
        QTRY_VERIFY(window->isVisible());
        QCOMPARE(secondaryWindowCount(), 1);

        // The program's end: secondary windows first, then the main window's providers.
        shutdownSecondaryWindows();
        QCOMPARE(secondaryWindowCount(), 0);
        bridge->dispose();
        bridge.reset();
        QTest::qWait(50);
        QVERIFY(!callWindow());
    }
};

QTEST_MAIN(TestCallWindowApp)
#include "tst_call_window_app.moc"
