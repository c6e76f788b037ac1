/*
 * Checks the app's decision functions and its two preference controllers against tables of inputs
 * and expected results, without opening a window. A slot ending in _data fills the rows, and Qt
 * Test then runs the slot of the same name once per row. Two things are shared between the tests:
 * the table of desktop integration steps, which one test replaces and puts back, and the process's
 * QSettings, which the preference tests clear before writing to it. In those tests the value is
 * stored first and the controller built afterwards, as at an app start.
 */
#include "desktop_integration.h"
#include "frame_logic.h"
#include "render_backend.h"
#include "startup.h"
#include "providers/theme_settings.h"
#include "test_env.h"

#include <QCoro/QCoroTask>
#include <QSettings>
#include <QTest>

using namespace kv;
using namespace Qt::StringLiterals;

// The frame's decisions: rail selection, top-bar slots, the narrow tab map, the split clamps, the
// account pill's short name, the launcher badge, and the theme preferences.
class TestFrameLogic : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { test::initTestEnvironment(); }

    // Without a GPU the views are drawn by Qt Quick's software renderer, not by emulated OpenGL;
    // what the user chose through Qt's own variables always wins.
    void renderBackend_data()
    {
        QTest::addColumn<bool>("byUser");
        QTest::addColumn<bool>("forced");
        QTest::addColumn<bool>("gpu");
        QTest::addColumn<bool>("software");
        QTest::newRow("gpu") << false << false << true << false;
        QTest::newRow("no gpu") << false << false << false << true;
        // A GPU is present here, yet forced alone is enough to expect the software renderer.
        QTest::newRow("gpu, Mesa told to emulate") << false << true << true << true;
        QTest::newRow("no gpu, user's choice") << true << false << false << false;
        // The same forced and gpu values as two rows above, but byUser turns the answer round: the
        // user's choice is looked at before the other two.
        QTest::newRow("forced, user's choice") << true << true << true << false;
    }
    void renderBackend()
    {
        QFETCH(bool, byUser);
        QFETCH(bool, forced);
        QFETCH(bool, gpu);
        QFETCH(bool, software);
        // The initialisers are positional, so their order has to follow the fields of
        // RenderEnvironment. Three bools in the wrong order would still compile.
        const RenderEnvironment env{byUser, forced, gpu};
        // Only Software is told apart: any other backend satisfies a row whose software column is
        // false.
        QCOMPARE(chooseRenderBackend(env) == RenderBackend::Software, software);
    }

    // After the first frame: the desktop integration's steps in their order; an empty one is skipped.
    void startUrlFragment_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<QString>("fragment");
        const QString app = QStringLiteral("/usr/bin/kestrovane");
        QTest::newRow("no argument") << QStringList{app} << QString();
        QTest::newRow("link with a location") << QStringList{app, QStringLiteral("kestrovane:#/chat/g1")}
                                              << QStringLiteral("/chat/g1");
        // The fragment comes back percent-decoded: t%201 in the link is "t 1" in the expected
        // path.
        QTest::newRow("web link") << QStringList{app, QStringLiteral("https://app.example/#/tasks/t%201")}
                                  << QStringLiteral("/tasks/t 1");
        QTest::newRow("options skipped") << QStringList{app, QStringLiteral("--reverse"), QStringLiteral("kestrovane:#/inbox")}
                                         << QStringLiteral("/inbox");
        // The '#' in a plain file path must not be taken for the start of a fragment. The argument
        // has no scheme, so the result is empty.
        QTest::newRow("plain path is not a URL") << QStringList{app, QStringLiteral("/tmp/a#b")} << QString();
        QTest::newRow("URL without fragment") << QStringList{app, QStringLiteral("kestrovane:open")} << QString();
    }

    void startUrlFragment()
    {
        QFETCH(QStringList, arguments);
        QFETCH(QString, fragment);
        QCOMPARE(startupUrlFragment(arguments), fragment);
    }

    void desktopIntegrationRunsInOrder()
    {
        QStringList order;
        DesktopIntegrationSteps &steps = desktopIntegrationSteps();
        // A full copy, because steps is a reference to the table that runDesktopIntegration()
        // itself works from.
        const DesktopIntegrationSteps saved = steps;
        const auto step = [&order](const QString &name) {
            // The captures live in this closure and not in the coroutine's frame, so the closure
            // must outlive the task. It does: steps holds it until the saved table is put back,
            // after waitFor() has returned.
            return [&order, name]() -> QCoro::Task<> {
                order << name;
                co_return;
            };
        };
        steps.startUpdateCheck = [&order] { order << u"update"_s; };
        steps.startScreenshotService = step(u"screenshot"_s);
        // The empty step sits between two filled ones, so the run has to carry on past it: the
        // expected list goes from "screenshot" straight to "autostart default".
        steps.ensureDesktopEntry = {};
        steps.applyAutostartDefault = step(u"autostart default"_s);
        steps.startAutostartUpdate = [&order] { order << u"autostart update"_s; };
        steps.initTray = step(u"tray"_s);
        // Blocks in a local event loop until the coroutine has finished, so order is complete when
        // it is compared.
        QCoro::waitFor(runDesktopIntegration());
        // Put back before the comparison, because a failing QCOMPARE returns from the function at
        // once. The stored steps also capture order by reference, which dies with this function.
        steps = saved;
        // The extra parentheses keep the commas inside the braces from being read as separate
        // macro arguments.
        QCOMPARE(order, (QStringList{u"update"_s, u"screenshot"_s, u"autostart default"_s, u"autostart update"_s, u"tray"_s}));
    }

    void railSelection_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("index");
        QTest::newRow("bot") << u"/notifications"_s << 0;
        QTest::newRow("chat") << u"/chat"_s << 1;
        QTest::newRow("chat room") << u"/chat/g1"_s << 1;
        // /chat-media, /search, /group-info and /create-group have no rail entry of their own and
        // light up the chat's.
        QTest::newRow("chat media") << u"/chat-media/g1"_s << 1;
        QTest::newRow("search") << u"/search"_s << 1;
        QTest::newRow("group info") << u"/group-info/g1"_s << 1;
        QTest::newRow("create group") << u"/create-group"_s << 1;
        QTest::newRow("tasks edit") << u"/tasks/t1/edit"_s << 2;
        QTest::newRow("documents") << u"/documents"_s << 3;
        QTest::newRow("settings page") << u"/settings/profile"_s << 4;
        QTest::newRow("admin") << u"/admin"_s << 5;
        QTest::newRow("call panel") << u"/call-panel"_s << 6;
        QTest::newRow("leaves: no number") << u"/leaves/x"_s << -1;
        // /call selects nothing although /call-panel selects 6, so a shared beginning is not
        // enough for a match.
        QTest::newRow("call") << u"/call"_s << -1;
        QTest::newRow("inbox") << u"/inbox"_s << -1;
    }
    void railSelection()
    {
        QFETCH(QString, path);
        QFETCH(int, index);
        QCOMPARE(frame::railSelectedIndex(path), index);
    }

    void topBarSlots_data()
    {
        QTest::addColumn<QString>("path");
        QTest::addColumn<bool>("back");
        QTest::addColumn<bool>("save");
        QTest::newRow("task edit") << u"/tasks/t1/edit"_s << true << true;
        QTest::newRow("new task") << u"/tasks/new"_s << true << true;
        QTest::newRow("what's new") << u"/whats-new"_s << true << false;
        // Without /edit at the end a task's page has neither slot, while /tasks/new has both.
        QTest::newRow("task detail") << u"/tasks/t1"_s << false << false;
        QTest::newRow("chat") << u"/chat"_s << false << false;
        QTest::newRow("calendar edit is no task") << u"/calendar/e1/edit"_s << false << false;
    }
    void topBarSlots()
    {
        QFETCH(QString, path);
        QFETCH(bool, back);
        QFETCH(bool, save);
        QCOMPARE(frame::hasBackAction(path), back);
        QCOMPARE(frame::showsTaskSaveSlot(path), save);
    }

    void chromeStepsAsideWhenNarrowOrAlarm()
    {
        // The width limit is inclusive: 900 still has the chrome and 899 has not. /alarm goes
        // without it at any width tested, here 1280.
        QVERIFY(frame::chromeFramesPage(900, QStringLiteral("/chat")));
        QVERIFY(!frame::chromeFramesPage(899, QStringLiteral("/chat")));
        QVERIFY(!frame::chromeFramesPage(1280, QStringLiteral("/alarm")));
        // Comparisons with NaN are false, so a width not yet known has to count as narrow.
        QVERIFY(!frame::chromeFramesPage(qQNaN(), QStringLiteral("/chat")));
    }

    void narrowTabs_data()
    {
        QTest::addColumn<int>("branch");
        QTest::addColumn<int>("tab");
        QTest::newRow("bot") << 0 << 0;
        QTest::newRow("chat") << 1 << 1;
        QTest::newRow("tasks") << 2 << 2;
        // Tabs and branches are numbered in different orders: documents is branch 5 on tab 3,
        // settings is branch 3 on tab 4.
        QTest::newRow("documents") << 5 << 3;
        QTest::newRow("settings") << 3 << 4;
        QTest::newRow("admin shows bot") << 4 << 0;
        QTest::newRow("call panel shows bot") << 6 << 0;
    }
    void narrowTabs()
    {
        QFETCH(int, branch);
        QFETCH(int, tab);
        QCOMPARE(frame::narrowTabForBranch(branch), tab);
        // Branches 4 and 6 borrow tab 0, and tab 0 leads back to branch 0, so the way back can be
        // checked for the other branches alone.
        if (branch != 4 && branch != 6)
            QCOMPARE(frame::branchForNarrowTab(tab), branch);
    }

    void splitClamps()
    {
        // 360 + 500 is 860, cut to the maximum of 560; the next line gives -140, raised to the
        // minimum of 220.
        QCOMPARE(frame::clampMasterWidth(360 + 500), 560.0);
        QCOMPARE(frame::clampMasterWidth(360 - 500), 220.0);
        // The test for the minimum has some slack: 221 counts as being at 220, 250 does not.
        QVERIFY(frame::isMasterAtMin(221));
        QVERIFY(!frame::isMasterAtMin(250));
        // The side panel: dragging its divider 100 px to the right narrows it to its minimum.
        QCOMPARE(frame::clampSidePanelWidth(340 - 100), 260.0);
        // 340 + 400 is 740, cut to 560. The side panel shares the master's maximum but has its own
        // minimum, 260 instead of 220.
        QCOMPARE(frame::clampSidePanelWidth(340 + 400), 560.0);
    }

    void shortNameAndBadge()
    {
        QCOMPARE(frame::lastWord(QStringLiteral("Nguyễn Văn An")), QStringLiteral("An"));
        QCOMPARE(frame::lastWord(QStringLiteral("Đang tải…")), QStringLiteral("tải…"));
        QCOMPARE(frame::launcherBadgeCount(4, 3), 7);
        // A negative count must not reach the launcher: -1 + 0 gives 0.
        QCOMPARE(frame::launcherBadgeCount(-1, 0), 0);
        QCOMPARE(frame::appVersionText(QStringLiteral("0.1.0"), QStringLiteral("7")), QStringLiteral("v0.1.0+7"));
        // Without a version there is no text at all, even though a build number is given.
        QCOMPARE(frame::appVersionText({}, QStringLiteral("7")), QString());
    }

    void themePreferences_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("mode");
        QTest::newRow("none") << QVariant() << u"light"_s;
        QTest::newRow("dark") << QVariant(QStringLiteral("dark")) << u"dark"_s;
        QTest::newRow("system") << QVariant(QStringLiteral("system")) << u"system"_s;
        // The stored word is matched with its case, so "Dark" counts as unknown and falls back to
        // light.
        QTest::newRow("other") << QVariant(QStringLiteral("Dark")) << u"light"_s;
        QTest::newRow("empty") << QVariant(QString()) << u"light"_s;
    }
    void themePreferences()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, mode);
        QSettings settings;
        // Settings outlast a row, so without this the "none" row would find what an earlier one
        // stored.
        settings.clear();
        // An invalid QVariant stands for a missing key, so nothing is written. The "empty" row
        // differs: its key exists and holds an empty string.
        if (stored.isValid())
            settings.setValue(QStringLiteral("theme_mode"), stored);
        settings.sync();
        ThemeModeController controller;
        QCOMPARE(controller.mode(), mode);
    }

    void textScalePreference_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<double>("scale");
        QTest::newRow("missing") << QVariant() << 1.0;
        // 1.07 comes back as stored: a scale within the limits is not rounded to a step.
        QTest::newRow("1.07 kept") << QVariant(1.07) << 1.07;
        QTest::newRow("1.3") << QVariant(1.3) << 1.3;
        QTest::newRow("a text") << QVariant(u"lớn"_s) << 1.0;
        // Zero and negative values lie below 0.5 but are not clamped to it: they count as invalid
        // and give 1.0.
        QTest::newRow("zero") << QVariant(0.0) << 1.0;
        QTest::newRow("negative") << QVariant(-1.0) << 1.0;
        // Qt converts the texts "nan" and "inf" to real floating-point values, so these two rows
        // reach the check for finite numbers. Infinity gives 1.0 and not the upper limit of 2.0.
        QTest::newRow("NaN") << QVariant(u"nan"_s) << 1.0;
        QTest::newRow("infinite") << QVariant(u"inf"_s) << 1.0;
        QTest::newRow("50 clamped") << QVariant(50.0) << 2.0;
        QTest::newRow("0.1 clamped") << QVariant(0.1) << 0.5;
    }
    void textScalePreference()
    {
        QFETCH(QVariant, stored);
        QFETCH(double, scale);
        QSettings settings;
        settings.clear();
        if (stored.isValid())
            settings.setValue(QStringLiteral("text_scale"), stored);
        settings.sync();
        QCOMPARE(TextScaleController().scale(), scale);
    }

    // A change reaches the watchers before the preference is written, and survives a restart.
    void changesApplyThenPersist()
    {
        QSettings().clear();
        TextScaleController scale;
        double seen = 0;
        QVariant storedWhenSeen;
        // The connection is direct, so the lambda runs inside setScale() and sees the settings as
        // they are at the moment of the signal.
        connect(&scale, &TextScaleController::scaleChanged, this, [&] {
            seen = scale.scale();
            storedWhenSeen = QSettings().value(QStringLiteral("text_scale"));
        });
        scale.setScale(1.3);
        QCOMPARE(seen, 1.3);
        QVERIFY(!storedWhenSeen.isValid());
        scale.setScale(-2); // ignored
        // A newly built controller stands for the restart. It still reads 1.3, so the rejected -2
        // was not written either.
        QCOMPARE(TextScaleController().scale(), 1.3);

        ThemeModeController mode;
        QVariant modeStoredWhenSeen;
        connect(&mode, &ThemeModeController::modeChanged, this,
                [&] { modeStoredWhenSeen = QSettings().value(QStringLiteral("theme_mode")); });
        mode.setMode(QStringLiteral("dark"));
        QVERIFY(!modeStoredWhenSeen.isValid());
        QCOMPARE(QSettings().value(QStringLiteral("theme_mode")).toString(), u"dark"_s);
        QCOMPARE(ThemeModeController().mode(), QStringLiteral("dark"));
        // The argument is the system's own state: "dark" overrides it, while "system" below
        // returns it unchanged.
        QVERIFY(ThemeModeController().isDark(false));
        mode.setMode(QStringLiteral("system"));
        QVERIFY(!ThemeModeController().isDark(false));
        QVERIFY(ThemeModeController().isDark(true));
    }
};

QTEST_GUILESS_MAIN(TestFrameLogic)
#include "tst_frame_logic.moc"
