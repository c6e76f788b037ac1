// What the call page and the call panel show of a call, from the call state alone: the status text and
// its running time on the program's clock, the title, video mode, which view each page picks, the page
// leaving when the call goes away, and the call screen minimized when the page is left during a call.
#include "feature/shell_sources.h"
#include "features/calls/page/call_page_model.h"
#include "features/calls/providers/call_providers.h"
#include "router/router_provider.h"
#include "utils/clock.h"

#include <QSignalSpy>
#include <QtTest>

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

// Drives the page model with no window and no server: a case puts hand-made states into the
// providers of a fresh container, then compares what the model answers or signals. Group names and
// types come through the hooks in shellSources(), which are process-wide, as is the clock; init
// and cleanup set and clear them around each data row. This fixed UTC instant serves as now, and
// the start times of calls are counted back from it, so durations come out exact.
const QDateTime kNow = QDateTime(QDate(2026, 3, 5), QTime(9, 0), Qt::UTC);

// A call in the given phase; started `startedSecsAgo` before kNow (none: no start time).
CallState callState(const QString &phase, std::optional<qint64> startedSecsAgo = std::nullopt,
                    const QString &type = u"voice"_s, const QString &groupId = u"g1"_s)
{
    // The status stays "active" in every phase built here. The texts must follow the phase set
    // below: a "connecting" call still shows as connecting.
    QJsonObject row{{u"id"_s, u"c1"_s}, {u"group_id"_s, groupId}, {u"caller_id"_s, u"u2"_s},
                    {u"call_type"_s, type}, {u"status"_s, u"active"_s}};
    // Without a value the key is left out altogether. A negative value puts the start after kNow:
    // -90 gives 09:01:30. ISODate keeps whole seconds, which loses nothing because kNow has no
    // fraction.
    if (startedSecsAgo)
        row.insert(u"started_at"_s, kNow.addSecs(-*startedSecsAgo).toString(Qt::ISODate));
    CallState s;
    s.call = Call::fromJson(row).value();
    s.phase = phase;
    return s;
}

// Answers the shell's group lookups from a table. The hooks capture this object and look into rows
// at the time of the call, so rows may be added after install(), but the object must outlive the
// hooks.
struct Groups
{
    // group id → (type, name, avatar)
    QHash<QString, std::tuple<QString, QString, QString>> rows;
    void install()
    {
        // An id without a row gives no value, which tells a group missing from the list apart from
        // one that has no name.
        shellSources().groupType = [this](Ref &, const QString &id) -> std::optional<QString> {
            if (!rows.contains(id))
                return std::nullopt;
            return std::get<0>(rows.value(id));
        };
        shellSources().groupFace = [this](Ref &, const QString &id) -> std::optional<ShellSources::GroupFace> {
            if (!rows.contains(id))
                return std::nullopt;
            // value() returns a temporary tuple; the const reference keeps it alive until the
            // lambda returns.
            const auto &[type, name, avatar] = rows.value(id);
            // An empty string in the table means not known and is passed on as no value, so a row
            // can describe a group without a name.
            return ShellSources::GroupFace{name.isEmpty() ? std::nullopt : std::optional(name),
                                           avatar.isEmpty() ? std::nullopt : std::optional(avatar)};
        };
    }
};

} // namespace

class TestCallPageModel : public QObject
{
    Q_OBJECT

    Groups m_groups;

private Q_SLOTS:
    void init() { m_groups.install(); }
    // The hooks and the clock outlast a case, so they are cleared here; the rows go too, or a
    // group known to one data row would still be known to the next.
    void cleanup()
    {
        setClock(nullptr);
        shellSources().groupType = {};
        shellSources().groupFace = {};
        m_groups.rows.clear();
    }

    void statusText_data()
    {
        QTest::addColumn<QString>("phase");
        QTest::addColumn<qint64>("startedSecsAgo"); // -1: no start time
        QTest::addColumn<QString>("expected");
        QTest::newRow("connecting") << u"connecting"_s << qint64(-1) << u"Đang kết nối…"_s;
        QTest::newRow("just started") << u"active"_s << qint64(0) << u"00:00"_s;
        // 309 s is 5 × 60 + 9.
        QTest::newRow("five minutes") << u"active"_s << qint64(309) << u"05:09"_s;
        // 3725 s is 3600 + 2 × 60 + 5. The hour appears only once there is one, and without a
        // leading zero.
        QTest::newRow("over an hour") << u"active"_s << qint64(3725) << u"1:02:05"_s;
        // A start ahead of now, as when two machines' clocks differ, counts as zero rather than
        // showing a negative time.
        QTest::newRow("start in the future") << u"active"_s << qint64(-90) << u"00:00"_s;
        QTest::newRow("active without a start") << u"active"_s << qint64(-1) << u"Đã kết nối"_s;
        QTest::newRow("another phase") << u"ended"_s << qint64(10) << QString();
    }
    void statusText()
    {
        QFETCH(QString, phase);
        QFETCH(qint64, startedSecsAgo);
        QFETCH(QString, expected);
        // Since -1 stands for no start time, a start exactly one second ahead cannot be given in
        // this table.
        const bool noStart = startedSecsAgo == -1;
        const CallState s = callState(phase, noStart ? std::nullopt : std::optional(startedSecsAgo));
        QCOMPARE(CallPageModel::statusFor(s, kNow), expected);
        QCOMPARE(CallPageModel::statusFor(std::nullopt, kNow), QString());
    }

    void title_data()
    {
        QTest::addColumn<bool>("known");
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("expected");
        QTest::newRow("direct chat") << true << u"dm"_s << u"Trần Thị Bình"_s << u"Trần Thị Bình"_s;
        // Without a name, the type picks the fallback: a direct chat gets the plain call title, a
        // group the group call title.
        QTest::newRow("direct chat, peer unknown") << true << u"dm"_s << QString() << u"Cuộc gọi"_s;
        QTest::newRow("group") << true << u"group"_s << u"Ban điều hành"_s << u"Ban điều hành"_s;
        QTest::newRow("group without a name") << true << u"group"_s << QString() << u"Cuộc gọi nhóm"_s;
        // With the type unknown as well, the call is titled as a group call and oneToOne() is
        // false.
        QTest::newRow("group not in the list") << false << QString() << QString() << u"Cuộc gọi nhóm"_s;
    }
    void title()
    {
        QFETCH(bool, known);
        QFETCH(QString, type);
        QFETCH(QString, name);
        QFETCH(QString, expected);
        if (known)
            m_groups.rows.insert(u"g1"_s, {type, name, u"https://cdn.example/a.png"_s});
        ProviderContainer container;
        CallPageModel model;
        // The model starts before there is a call, so it has to pick up a state that arrives
        // later; views() sets the states first and covers the other order.
        model.start(&container);
        container.read(activeCallProvider)->setStateForTesting(callState(u"connecting"_s));
        QCOMPARE(model.title(), expected);
        QCOMPARE(model.oneToOne(), known && type == u"dm"_s);
        QCOMPARE(model.avatarUrl(), known ? u"https://cdn.example/a.png"_s : QString());
        // The end screen names the ended call's group the same way.
        container.read(callEndedStateProvider)->setState(CallEndedState{false, u"g1"_s});
        QCOMPARE(model.endedTitle(), expected);
    }

    void videoMode_data()
    {
        QTest::addColumn<QString>("phase");
        QTest::addColumn<QString>("type");
        QTest::addColumn<bool>("camera");
        QTest::addColumn<bool>("remoteVideo");
        QTest::addColumn<bool>("ownShare");
        QTest::addColumn<bool>("remoteShare");
        QTest::addColumn<bool>("expected");
        QTest::newRow("voice, nothing on") << u"active"_s << u"voice"_s << false << false << false << false << false;
        // The call's type is enough here, with no camera or share on.
        QTest::newRow("video call") << u"active"_s << u"video"_s << false << false << false << false << true;
        // The phase comes first: until the call is active, neither the video type nor the user's
        // own camera turns video mode on.
        QTest::newRow("video call still connecting") << u"connecting"_s << u"video"_s << true << false << false << false << false;
        QTest::newRow("voice, own camera") << u"active"_s << u"voice"_s << true << false << false << false << true;
        QTest::newRow("voice, a remote camera") << u"active"_s << u"voice"_s << false << true << false << false << true;
        QTest::newRow("voice, own share") << u"active"_s << u"voice"_s << false << false << true << false << true;
        QTest::newRow("voice, a remote share") << u"active"_s << u"voice"_s << false << false << false << true << true;
    }
    void videoMode()
    {
        QFETCH(QString, phase);
        QFETCH(QString, type);
        QFETCH(bool, camera);
        QFETCH(bool, remoteVideo);
        QFETCH(bool, ownShare);
        QFETCH(bool, remoteShare);
        QFETCH(bool, expected);
        CallState s = callState(phase, 5, type);
        s.cameraOn = camera;
        // 7 is an arbitrary user id; one entry is enough to count as a remote camera or share.
        if (remoteVideo)
            s.remoteVideoOn = {7};
        s.screenSharing = ownShare;
        if (remoteShare)
            s.remoteScreenSharingUids = {7};
        ProviderContainer container;
        CallPageModel model;
        model.start(&container);
        container.read(activeCallProvider)->setStateForTesting(s);
        QCOMPARE(model.videoMode(), expected);
    }

    void views_data()
    {
        QTest::addColumn<bool>("call");
        QTest::addColumn<bool>("ended");
        // The views travel as int, so the table needs no metatype for the enum.
        QTest::addColumn<int>("page");
        QTest::addColumn<int>("panel");
        QTest::newRow("nothing") << false << false << int(CallPageModel::Empty) << int(CallPageModel::Empty);
        QTest::newRow("a call") << true << false << int(CallPageModel::Call) << int(CallPageModel::Call);
        QTest::newRow("an end state") << false << true << int(CallPageModel::Ended) << int(CallPageModel::Ended);
        // The page shows the new call, the panel the end screen until it is closed.
        QTest::newRow("both") << true << true << int(CallPageModel::Call) << int(CallPageModel::Ended);
    }
    void views()
    {
        QFETCH(bool, call);
        QFETCH(bool, ended);
        QFETCH(int, page);
        QFETCH(int, panel);
        ProviderContainer container;
        if (call)
            container.read(activeCallProvider)->setStateForTesting(callState(u"active"_s, 1));
        if (ended)
            container.read(callEndedStateProvider)->setState(CallEndedState{true, u"g1"_s});
        CallPageModel model;
        model.start(&container);
        QCOMPARE(int(model.pageView()), page);
        QCOMPARE(int(model.panelView()), panel);
        // The first field of CallEndedState, true in this case, is the lost connection, and
        // headline and detail follow it. With no end state at all they read as for a call the
        // other side hung up.
        QCOMPARE(model.networkLost(), ended);
        QCOMPARE(model.endedHeadline(),
                 ended ? u"Cuộc gọi bị gián đoạn do mất kết nối"_s : u"Cuộc gọi đã kết thúc"_s);
        QCOMPARE(model.endedDetail(), ended ? u"Kiểm tra kết nối mạng và thử gọi lại."_s : u"Bên kia đã cúp máy."_s);
    }

    void durationRunsEverySecond()
    {
        // Declared first so that it is destroyed last: the model and the container still have
        // their clock while they are torn down.
        FakeClock fake(kNow);
        setClock(&fake);
        ProviderContainer container;
        CallPageModel model;
        model.start(&container);
        container.read(activeCallProvider)->setStateForTesting(callState(u"active"_s, 0));
        QSignalSpy ticks(&model, &CallPageModel::tick);
        QCOMPARE(model.statusText(), u"00:00"_s);
        // The call started at kNow, so 309000 ms later the text reads 05:09. Only the fake clock
        // moves; the test waits for no real time.
        fake.advance(309000);
        QCOMPARE(model.statusText(), u"05:09"_s);
        // Only that ticks came is checked, not how many one large step gives.
        QVERIFY(!ticks.isEmpty());
        // No call, no tick.
        container.read(activeCallProvider)->setStateForTesting(std::nullopt);
        // The ticks of the running call are still in the spy and would hide whether new ones come.
        ticks.clear();
        fake.advance(5000);
        QVERIFY(ticks.isEmpty());
    }

    void callGoneOnlyWithoutAnEndScreen()
    {
        ProviderContainer container;
        CallPageModel model;
        model.start(&container);
        QSignalSpy gone(&model, &CallPageModel::callGone);
        // The reference is good only as long as the container keeps the controller.
        CallController &calls = *container.read(activeCallProvider);
        // Hung up here: nothing to show, the page leaves.
        calls.setStateForTesting(callState(u"active"_s, 3));
        calls.setStateForTesting(std::nullopt);
        QCOMPARE(gone.size(), 1);
        // Ended by the other side: the end state comes first, the page switches to it.
        calls.setStateForTesting(callState(u"active"_s, 3));
        // The order matters: were the call cleared first, the model would find no end state at
        // that moment and signal callGone, as in the first half.
        container.read(callEndedStateProvider)->setState(CallEndedState{false, u"g1"_s});
        calls.setStateForTesting(std::nullopt);
        // Still the one signal from the hang-up above.
        QCOMPARE(gone.size(), 1);
        QCOMPARE(model.pageView(), CallPageModel::Ended);
    }

    void leavingTheCallPage_data()
    {
        QTest::addColumn<bool>("call");
        QTest::addColumn<bool>("minimized");
        QTest::newRow("during a call") << true << true;
        QTest::newRow("after the call") << false << false;
    }
    void leavingTheCallPage()
    {
        QFETCH(bool, call);
        QFETCH(bool, minimized);
        ProviderContainer container;
        if (call)
            container.read(activeCallProvider)->setStateForTesting(callState(u"active"_s, 3));
        // The count belongs to the whole process, so it is compared with its value before the case
        // and not with zero.
        const int before = callPageMountCount();
        {
            // Destroying the models at the end of this scope is what stands for leaving the page.
            CallPageModel page;
            // Set before start(), since the count is expected to have gone up as soon as start()
            // returns.
            page.setCallScreen(true);
            page.start(&container);
            QCOMPARE(callPageMountCount(), before + 1);
            CallPageModel panel; // the panel is no call screen
            panel.start(&container);
            QCOMPARE(callPageMountCount(), before + 1);
        }
        QCOMPARE(callPageMountCount(), before);
        // Leaving minimizes only when there is a call to come back to.
        QCOMPARE(container.read(callMinimizedProvider)->state(), minimized);
        // Leaving the page neither ends a call nor makes one.
        QCOMPARE(container.read(activeCallProvider)->state().has_value(), call);
    }

    void closingTheEndScreens()
    {
        ProviderContainer container;
        CallPageModel model;
        model.start(&container);
        // Minimized beforehand, so that the two ways of closing can be told apart by what they
        // leave of it.
        container.read(callMinimizedProvider)->minimize();
        container.read(callEndedStateProvider)->setState(CallEndedState{false, u"g1"_s});
        model.dismissEnded(); // the panel's: only the end state goes
        QVERIFY(!container.read(callEndedStateProvider)->state());
        QVERIFY(container.read(callMinimizedProvider)->state());
        // The end state has to be set again because dismissEnded() removed it.
        container.read(callEndedStateProvider)->setState(CallEndedState{false, u"g1"_s});
        model.closeEndScreen(); // the page's: the call screen is no longer minimized either
        QVERIFY(!container.read(callEndedStateProvider)->state());
        QVERIFY(!container.read(callMinimizedProvider)->state());
        QCOMPARE(model.pageView(), CallPageModel::Empty);
    }

    void controlsReachTheController()
    {
        ProviderContainer container;
        CallPageModel model;
        model.start(&container);
        CallController &calls = *container.read(activeCallProvider);
        // callState() leaves the microphone, speaker and camera fields at their defaults, so each
        // single toggle below has to turn its value to true. The presses go in through the model
        // and are read back through it.
        calls.setStateForTesting(callState(u"active"_s, 3));
        model.toggleMic();
        QVERIFY(model.micMuted());
        model.toggleSpeaker();
        QVERIFY(model.speakerOn());
        model.toggleCamera();
        QVERIFY(model.cameraOn());
        model.minimize();
        QVERIFY(container.read(callMinimizedProvider)->state());
        QVERIFY(calls.state()); // the call goes on
    }
};

// Runs with a QCoreApplication only, so these cases need no display; one that used windows or
// items would need QTEST_MAIN.
QTEST_GUILESS_MAIN(TestCallPageModel)
#include "tst_call_page_model.moc"
