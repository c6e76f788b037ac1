#include "providers/before_quit_hooks.h"
#include "services/desktop/tray_service.h"
#include "test_env.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "windows/bring_to_front.h"

#include <QGuiApplication>
#include <QTest>
#include <QTimer>
#include <QWindow>

using namespace kv;
using namespace Qt::StringLiterals;

namespace {

// A tray host that shows whatever it is given, or refuses like a desktop without one.
class FakeTray : public TrayIcon
{
public:
    explicit FakeTray(bool available) : m_available(available) {}
    Result<void> build(const QString &iconPath, const QList<MenuItem> &menu) override
    {
        if (!m_available)
            return Error::other(u"không có khay hệ thống"_s);
        icon = iconPath;
        for (const MenuItem &m : menu)
            items << (m.key.isEmpty() ? u"-"_s : m.key + u"="_s + m.label);
        return {};
    }
    void popUpMenu() override { ++popUps; }
    void destroy() override { ++destroyed(); }

    static int &destroyed()
    {
        static int n = 0;
        return n;
    }
    QString icon;
    QStringList items;
    int popUps = 0;

private:
    bool m_available;
};

} // namespace

class TestTrayService : public QObject
{
    Q_OBJECT

    FakeClock m_clock;
    std::unique_ptr<QWindow> m_window;
    FakeTray *m_tray = nullptr;
    int m_exits = 0;

    void start(bool trayAvailable)
    {
        m_window = std::make_unique<QWindow>();
        m_window->resize(200, 200);
        m_window->show();
        setAppMainWindow(m_window.get());
        TrayService::setTrayFactory([this, trayAvailable] {
            auto tray = std::make_unique<FakeTray>(trayAvailable);
            m_tray = tray.get();
            return tray;
        });
        TrayService::instance().init();
    }

private Q_SLOTS:
    void initTestCase()
    {
        test::initTestEnvironment();
        setClock(&m_clock);
        TrayService::setExitFunction([this](int code) {
            QCOMPARE(code, 0);
            ++m_exits;
        });
    }
    void cleanup()
    {
        TrayService::instance().resetForTesting();
        TrayService::setWindowVisible(true);
        BeforeQuitHooks::allowAnotherQuitRunForTesting();
        setAppMainWindow(nullptr);
        m_window.reset();
        m_tray = nullptr;
        m_exits = 0;
    }
    void cleanupTestCase()
    {
        TrayService::setExitFunction({});
        TrayService::setTrayFactory({});
        setClock(nullptr);
    }

    // With a tray, the close button hides the window to it; the icon and "Mở Kestrovane" bring it back.
    void closeHidesToTheTray()
    {
        start(true);
        QVERIFY(TrayService::instance().hasTray());
        QCOMPARE(m_tray->items, (QStringList{u"show=Mở Kestrovane"_s, u"-"_s, u"quit=Thoát hẳn"_s}));
        QVERIFY(m_tray->icon.endsWith(u"tray/app_icon.png"_s));
        m_window->close();
        QVERIFY(!m_window->isVisible());
        QVERIFY(!TrayService::windowVisible());

        Q_EMIT m_tray->leftPressed();
        QVERIFY(m_window->isVisible());
        QVERIFY(TrayService::windowVisible());

        m_window->close();
        QVERIFY(!TrayService::windowVisible());
        Q_EMIT m_tray->menuItemChosen(u"show"_s);
        QVERIFY(m_window->isVisible());
        QVERIFY(TrayService::windowVisible());
        Q_EMIT m_tray->rightPressed();
        QCOMPARE(m_tray->popUps, 1);
        QCOMPARE(m_exits, 0);
    }

    // Without a tray host the close button closes the window as usual.
    void withoutATrayCloseCloses()
    {
        start(false);
        QVERIFY(!TrayService::instance().hasTray());
        QVERIFY(!TrayService::instance().preventsClose());
        QVERIFY(m_window->close());
        QVERIFY(!m_window->isVisible());
        QVERIFY(TrayService::windowVisible());
    }

    void initTwiceDoesNothing()
    {
        start(true);
        FakeTray *first = m_tray;
        TrayService::instance().init();
        QCOMPARE(m_tray, first);
    }

    // "Thoát hẳn" waits at most 2 s for a hook that never ends, then removes the icon and exits.
    void quitWaitsTwoSecondsAtMost()
    {
        start(true);
        const PendingResult<bool> never;
        const quint64 stuck = BeforeQuitHooks::add([never]() -> QCoro::Task<> { co_await never.wait(); });
        const int destroyedBefore = FakeTray::destroyed();
        bool exitedEarly = false;
        QTimer::singleShot(0, [&] {
            m_clock.advance(1999);
            QTimer::singleShot(0, [&] {
                exitedEarly = m_exits > 0;
                m_clock.advance(1);
            });
        });
        Q_EMIT m_tray->menuItemChosen(u"quit"_s);
        QVERIFY(!exitedEarly);
        QCOMPARE(m_exits, 1);
        QCOMPARE(FakeTray::destroyed(), destroyedBefore + 1);
        QVERIFY(!TrayService::instance().hasTray());
        QVERIFY(!TrayService::instance().preventsClose());
        BeforeQuitHooks::remove(stuck);
    }

    // With no hooks it exits at once; finished hooks do not hold it.
    void quitWithoutHooksExitsAtOnce()
    {
        start(true);
        const QDateTime before = m_clock.now();
        int ran = 0;
        const quint64 quick = BeforeQuitHooks::add([&ran]() -> QCoro::Task<> {
            ++ran;
            co_return;
        });
        TrayService::instance().quit();
        QCOMPARE(m_exits, 1);
        QCOMPARE(ran, 1);
        QCOMPARE(m_clock.now(), before);
        BeforeQuitHooks::remove(quick);
    }
};

QTEST_MAIN(TestTrayService)
#include "tst_tray_service.moc"
