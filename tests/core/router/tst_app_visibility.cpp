#include "providers/app_visibility.h"
#include "utils/clock.h"

#include <QTest>

using namespace kv;

Q_DECLARE_METATYPE(kv::AppVisibility)
Q_DECLARE_METATYPE(kv::AppLifecycleState)

class TestAppVisibility : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init()
    {
        m_clock = std::make_unique<FakeClock>();
        setClock(m_clock.get());
        m_source = std::make_unique<AppVisibilitySource>();
        setAppVisibilitySource(m_source.get());
        m_container = std::make_unique<ProviderContainer>();
        m_states.clear();
    }
    void cleanup()
    {
        m_sub.close();
        m_container.reset();
        setAppVisibilitySource(nullptr);
        m_source.reset();
        setClock(nullptr);
        m_clock.reset();
    }

    void windowStatesMapToLifecycleStates_data()
    {
        QTest::addColumn<bool>("visible");
        QTest::addColumn<bool>("minimized");
        QTest::addColumn<bool>("active");
        QTest::addColumn<AppLifecycleState>("state");
        QTest::addColumn<AppVisibility>("visibility");
        QTest::newRow("focused") << true << false << true << AppLifecycleState::resumed << AppVisibility::foreground;
        QTest::newRow("lost focus") << true << false << false << AppLifecycleState::inactive << AppVisibility::foreground;
        QTest::newRow("minimised") << true << true << false << AppLifecycleState::hidden << AppVisibility::hidden;
        QTest::newRow("unmapped") << false << false << false << AppLifecycleState::hidden << AppVisibility::hidden;
    }
    void windowStatesMapToLifecycleStates()
    {
        QFETCH(bool, visible);
        QFETCH(bool, minimized);
        QFETCH(bool, active);
        QFETCH(AppLifecycleState, state);
        QFETCH(AppVisibility, visibility);
        QCOMPARE(AppVisibilitySource::lifecycleFor(visible, minimized, active), state);
        QCOMPARE(computeAppVisibility(state, true), visibility);
        QCOMPARE(computeAppVisibility(state, false), AppVisibility::hidden); // hidden to the tray
    }

    void derivationRules_data()
    {
        QTest::addColumn<int>("lifecycle"); // -1: none reported yet
        QTest::addColumn<AppVisibility>("visibility");
        QTest::newRow("none yet") << -1 << AppVisibility::foreground;
        QTest::newRow("paused") << int(AppLifecycleState::paused) << AppVisibility::background;
        QTest::newRow("detached") << int(AppLifecycleState::detached) << AppVisibility::background;
        QTest::newRow("hidden") << int(AppLifecycleState::hidden) << AppVisibility::hidden;
    }
    void derivationRules()
    {
        QFETCH(int, lifecycle);
        QFETCH(AppVisibility, visibility);
        const auto state = lifecycle < 0 ? std::nullopt : std::optional(AppLifecycleState(lifecycle));
        QCOMPARE(computeAppVisibility(state, true), visibility);
    }

    void startsInTheForegroundBeforeAnyReport()
    {
        watch();
        const AppVisibilityState s = current();
        QCOMPARE(s.visibility, AppVisibility::foreground);
        QCOMPARE(s.foregroundSince, std::optional(localAt(0)));
        QCOMPARE(s.lastBackgroundAt, std::nullopt);
    }

    void startsHiddenWhenTheTrayHidesTheWindow()
    {
        m_source->setTrayWindowVisible(false);
        watch();
        QCOMPARE(current(), (AppVisibilityState{AppVisibility::hidden, std::nullopt, std::nullopt}));
    }

    void losingTheFocusPublishesNothing()
    {
        m_source->windowStateChanged(true, false, true);
        watch();
        m_clock->advance(1000);
        m_source->windowStateChanged(true, false, false);
        m_source->windowStateChanged(true, false, true);
        QVERIFY(m_states.isEmpty());
        QCOMPARE(current().visibility, AppVisibility::foreground);
    }

    void trayHideAndShowCrossTheForegroundBoundary()
    {
        m_source->windowStateChanged(true, false, true);
        watch();
        m_clock->advance(5000);
        m_source->setTrayWindowVisible(false); // closed to the tray; the window still reports resumed
        QCOMPARE(m_states.size(), 1);
        QCOMPARE(m_states.at(0), (AppVisibilityState{AppVisibility::hidden, localAt(0), localAt(5000)}));

        m_clock->advance(70000);
        m_source->setTrayWindowVisible(true);
        QCOMPARE(m_states.size(), 2);
        QCOMPARE(m_states.at(1), (AppVisibilityState{AppVisibility::foreground, localAt(75000), localAt(5000)}));
    }

    void minimisingHidesAndRestoringReturns()
    {
        m_source->windowStateChanged(true, false, true);
        watch();
        m_clock->advance(2000);
        m_source->windowStateChanged(true, true, false);
        QCOMPARE(current(), (AppVisibilityState{AppVisibility::hidden, localAt(0), localAt(2000)}));
        m_clock->advance(2000);
        m_source->windowStateChanged(true, false, false); // restored, not yet focused
        QCOMPARE(current(), (AppVisibilityState{AppVisibility::foreground, localAt(4000), localAt(2000)}));
        QCOMPARE(m_states.size(), 2);
    }

    void movesOutsideTheForegroundChangeOnlyTheVisibility()
    {
        m_source->windowStateChanged(true, false, true);
        watch();
        m_clock->advance(1000);
        m_source->reportLifecycleState(AppLifecycleState::paused);
        m_clock->advance(1000);
        m_source->reportLifecycleState(AppLifecycleState::hidden);
        m_source->setTrayWindowVisible(false); // still hidden: nothing new
        QCOMPARE(m_states.size(), 2);
        QCOMPARE(m_states.at(0), (AppVisibilityState{AppVisibility::background, localAt(0), localAt(1000)}));
        QCOMPARE(m_states.at(1), (AppVisibilityState{AppVisibility::hidden, localAt(0), localAt(1000)}));
    }

    void disposalStopsListening()
    {
        watch();
        m_sub.close();
        QVERIFY(m_container->exists(appVisibilityProvider)); // kept alive for the container's life
        m_container.reset();
        m_source->setTrayWindowVisible(false); // must not reach a disposed notifier
        QVERIFY(m_states.isEmpty());
    }

private:
    QDateTime localAt(qint64 ms) const
    {
        return QDateTime(QDate(2025, 3, 5), QTime(8, 0), Qt::UTC).addMSecs(ms).toLocalTime();
    }
    void watch()
    {
        m_sub = m_container->listen<AppVisibilityState>(
            appVisibilityProvider, [this](const std::shared_ptr<AppVisibilityState> &s) { m_states.append(*s); });
    }
    AppVisibilityState current() { return *m_container->read(appVisibilityProvider); }

    std::unique_ptr<FakeClock> m_clock;
    std::unique_ptr<AppVisibilitySource> m_source;
    std::unique_ptr<ProviderContainer> m_container;
    ProviderSubscription m_sub;
    QList<AppVisibilityState> m_states;
};

QTEST_GUILESS_MAIN(TestAppVisibility)
#include "tst_app_visibility.moc"
