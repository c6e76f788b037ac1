// What the call window's screens show for a snapshot, without drawing: the screen choice, the status
// texts and the running time on a fake clock, the tiles of the video layout, the pickers' entries, and
// the methods the controls send (the output picker against a scripted engine).
#include "features/calls/window/call_window_view.h"
#include "fake_rtc_engine.h"
#include "utils/clock.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <QtTest>

using namespace kv;
using namespace kv::test;
using namespace Qt::Literals::StringLiterals;

using Tiles = QList<CallWindowTile>;
using Screen = CallWindowViewModel::Screen;

namespace {

// The base case the tests start from: an active call with nothing switched on and startedAt left
// unset, so a test sets just the fields it is about. The title and avatar matter as well, because
// tiles() expects them on a remote that has no participant entry.
CallWindowSnapshot snapshot(const QString &phase = u"active"_s)
{
    CallWindowSnapshot s;
    s.callId = u"c1"_s;
    s.groupId = u"g1"_s;
    s.phase = phase;
    s.title = u"Lan"_s;
    s.avatarUrl = u"https://x.test/lan.png"_s;
    return s;
}

// Reduces the tiles to their keys in row order, so one comparison covers both which tiles exist
// and where they stand.
QStringList keys(const Tiles &tiles)
{
    QStringList out;
    for (const CallWindowTile &t : tiles)
        out.append(t.key);
    return out;
}

} // namespace

// Works on the view model alone, without a QML scene: a test hands it a snapshot and reads back
// what the screens would show. One fake clock serves the whole class and keeps its time from row
// to row, so start times are worked out from m_clock.now() and never from a fixed date. The
// pendingCount() checks look at the whole clock, so a timer left behind by a view of an earlier
// row would break them.
class TestCallWindowScreens : public QObject
{
    Q_OBJECT

    FakeClock m_clock;

private Q_SLOTS:
    // QtTest runs this before each data row, so the fake clock is in place before a test builds
    // its view model.
    void init() { setClock(&m_clock); }
    // Runs after a failed row too, so the fake clock does not stay installed past the test that
    // needed it.
    void cleanup() { setClock(nullptr); }

    // The rows fix the precedence: the end screen beats an incoming call, an incoming call beats
    // video, and audio is what remains. The backdrop goes with every screen here except Video.
    void screenChoice_data()
    {
        QTest::addColumn<bool>("camera");
        QTest::addColumn<bool>("ownShare");
        QTest::addColumn<bool>("remoteVideo");
        QTest::addColumn<bool>("remoteShare");
        QTest::addColumn<bool>("ended");
        QTest::addColumn<bool>("incoming");
        QTest::addColumn<int>("screen");
        QTest::addColumn<bool>("backdrop");
        QTest::newRow("nothing on") << false << false << false << false << false << false << int(Screen::Audio) << true;
        QTest::newRow("own camera") << true << false << false << false << false << false << int(Screen::Video) << false;
        QTest::newRow("own share") << false << true << false << false << false << false << int(Screen::Video) << false;
        QTest::newRow("remote camera") << false << false << true << false << false << false << int(Screen::Video) << false;
        QTest::newRow("remote share") << false << false << false << true << false << false << int(Screen::Video) << false;
        // Own camera and remote video are both on, which alone would give Video; the end flag
        // overrides them.
        QTest::newRow("end over video") << true << false << true << false << true << false << int(Screen::End) << true;
        QTest::newRow("end over incoming") << false << false << false << false << true << true << int(Screen::End) << true;
        // The own camera is already on while the call still rings, and the answer screen has to
        // stay in front.
        QTest::newRow("incoming with video") << true << false << false << false << false << true << int(Screen::Incoming) << true;
    }
    void screenChoice()
    {
        QFETCH(bool, camera);
        QFETCH(bool, ownShare);
        QFETCH(bool, remoteVideo);
        QFETCH(bool, remoteShare);
        QFETCH(bool, ended);
        QFETCH(bool, incoming);
        QFETCH(int, screen);
        QFETCH(bool, backdrop);
        CallWindowSnapshot s = snapshot();
        s.cameraOn = camera;
        s.screenSharing = ownShare;
        // The remote flags become sets holding uid 5 while remoteUids stays empty, so the choice
        // must come from these sets and not from the list of members.
        if (remoteVideo)
            s.remoteVideoOnUids = {5};
        if (remoteShare)
            s.remoteScreenSharingUids = {5};
        s.showEndScreen = ended;
        s.isIncoming = incoming;
        QCOMPARE(int(CallWindowViewModel::screenFor(s)), screen);
        QCOMPARE(CallWindowViewModel::needsCallBackground(s), backdrop);
        // Does not depend on the row: with no snapshot at all there is nothing to choose from, and
        // the screen is Loading.
        QCOMPARE(CallWindowViewModel::screenFor(std::nullopt), Screen::Loading);
    }

    // Below an hour the text is mm:ss, from an hour on h:mm:ss without a leading zero. 309 s is 5
    // * 60 + 9, shown as 05:09; 3723 s is 3600 + 2 * 60 + 3, shown as 1:02:03.
    void runningTime_data()
    {
        QTest::addColumn<QString>("phase");
        QTest::addColumn<qint64>("startedAgo"); // seconds before now; absent when below -1000000
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("afterOneTick");
        QTest::newRow("just started") << u"active"_s << qint64(0) << u"00:00"_s << u"00:01"_s;
        QTest::newRow("ten seconds") << u"active"_s << qint64(10) << u"00:10"_s << u"00:11"_s;
        QTest::newRow("minutes") << u"active"_s << qint64(309) << u"05:09"_s << u"05:10"_s;
        QTest::newRow("hours") << u"active"_s << qint64(3723) << u"1:02:03"_s << u"1:02:04"_s;
        // A start 30 s in the future gives -30 s, and -29 s after the tick. Both are held at
        // 00:00, so no negative time appears.
        QTest::newRow("start ahead of the clock") << u"active"_s << qint64(-30) << u"00:00"_s << u"00:00"_s;
        // -1000001 lies below the limit tested in runningTime(), so startedAt stays unset. An
        // active call then shows a time that stands still.
        QTest::newRow("active without a start") << u"active"_s << qint64(-1000001) << u"00:00"_s << u"00:00"_s;
        QTest::newRow("connecting") << u"connecting"_s << qint64(-1000001) << u"Đang kết nối..."_s << u"Đang kết nối..."_s;
        QTest::newRow("ringing") << u"ringing"_s << qint64(-1000001) << u"Đang đổ chuông..."_s << u"Đang đổ chuông..."_s;
        QTest::newRow("ended") << u"ended"_s << qint64(-1000001) << QString() << QString();
    }
    void runningTime()
    {
        QFETCH(QString, phase);
        QFETCH(qint64, startedAgo);
        QFETCH(QString, status);
        QFETCH(QString, afterOneTick);
        CallWindowViewModel view;
        CallWindowSnapshot s = snapshot(phase);
        // A positive value lies in the past: 10 sets the start to ten seconds before the fake now,
        // -30 to half a minute after it. toLocalTime() changes the zone and not the instant.
        if (startedAgo > -1000000)
            s.startedAt = m_clock.now().addSecs(-startedAgo).toLocalTime();
        view.setSnapshot(s);
        QCOMPARE(view.statusText(), status);
        // Attached after setSnapshot(), so the signal of the snapshot itself is not counted, just
        // those of the tick.
        QSignalSpy ticks(&view, &CallWindowViewModel::statusChanged);
        m_clock.advance(1000);
        QCOMPARE(view.statusText(), afterOneTick);
        // A known start means one signal per second, even in the row where the text stays 00:00.
        // Without a start no timer runs and nothing is signalled.
        QCOMPARE(ticks.size(), s.startedAt ? 1 : 0);
    }

    // Follows one view through four snapshots to show that the timer belongs to startedAt: kept
    // while the start is the same, replaced when it changes, gone when there is none.
    void timerFollowsTheStart()
    {
        CallWindowViewModel view;
        CallWindowSnapshot s = snapshot();
        s.startedAt = m_clock.now().addSecs(-60).toLocalTime();
        view.setSnapshot(s);
        // 60 s before the snapshot plus 5 s on the clock make 65 s, hence 01:05.
        m_clock.advance(5000);
        QCOMPARE(view.statusText(), u"01:05"_s);
        s.micMuted = true; // same start: the time runs on
        view.setSnapshot(s);
        QCOMPARE(view.statusText(), u"01:05"_s);
        // Still one: a snapshot that repeats the start must not add a second timer, which would
        // signal twice a second.
        QCOMPARE(m_clock.pendingCount(), 1);
        s.startedAt = m_clock.now().toLocalTime(); // a new start: counted from it at once
        view.setSnapshot(s);
        QCOMPARE(view.statusText(), u"00:00"_s);
        QCOMPARE(m_clock.pendingCount(), 1);
        view.setSnapshot(std::nullopt); // the window closed: no timer left
        QCOMPARE(m_clock.pendingCount(), 0);
    }

    // The badge counts the others beyond the first, while the line gives their full number: three
    // others give +2 and "3 người". With one other, both extras stay away.
    void statusLineAndBadge_data()
    {
        QTest::addColumn<qint64>("remoteCount");
        QTest::addColumn<QString>("badge");
        QTest::addColumn<QString>("line");
        QTest::newRow("alone") << qint64(0) << QString() << u"Đang kết nối..."_s;
        QTest::newRow("one other") << qint64(1) << QString() << u"Đang kết nối..."_s;
        QTest::newRow("three others") << qint64(3) << u"+2"_s << u"Đang kết nối... · 3 người đang gọi"_s;
    }
    void statusLineAndBadge()
    {
        QFETCH(qint64, remoteCount);
        QFETCH(QString, badge);
        QFETCH(QString, line);
        CallWindowViewModel view;
        CallWindowSnapshot s = snapshot(u"connecting"_s);
        // Only the count is set and remoteUids stays empty, so both texts have to come from
        // remoteCount.
        s.remoteCount = remoteCount;
        view.setSnapshot(s);
        QCOMPARE(view.badgeText(), badge);
        QCOMPARE(view.statusLine(), line);
    }

    // Both flags can be set at once. Busy is then the reason shown, and the lost connection counts
    // only without it.
    void endReason_data()
    {
        QTest::addColumn<bool>("busy");
        QTest::addColumn<bool>("network");
        QTest::addColumn<QString>("message");
        QTest::newRow("busy wins") << true << true << u"Đang trong cuộc gọi, liên hệ lại sau"_s;
        QTest::newRow("lost connection") << false << true << u"Cuộc gọi bị gián đoạn do mất kết nối"_s;
        QTest::newRow("neither") << false << false << u"Cuộc gọi đã kết thúc"_s;
    }
    void endReason()
    {
        QFETCH(bool, busy);
        QFETCH(bool, network);
        QFETCH(QString, message);
        CallWindowViewModel view;
        CallWindowSnapshot s = snapshot(u"ended"_s);
        s.showEndScreen = true;
        s.endedByBusy = busy;
        s.endedByNetworkLoss = network;
        view.setSnapshot(s);
        QCOMPARE(view.endMessage(), message);
    }

    // The own tile comes first and the remotes follow in the order of remoteUids. One tile gives
    // Single, two give Inset, and three or more give Grid. Three tiles stand in two columns and
    // five in three; the column count and inset size are also checked where the layout is not Grid
    // or Inset.
    void tiles_data()
    {
        QTest::addColumn<QList<qint64>>("remotes");
        QTest::addColumn<bool>("sharing");
        QTest::addColumn<QStringList>("keys");
        QTest::addColumn<QStringList>("tags");
        QTest::addColumn<int>("layout");
        QTest::addColumn<int>("columns");
        QTest::addColumn<QSizeF>("inset");
        using L = CallWindowViewModel::TileLayout;
        QTest::newRow("nobody else") << QList<qint64>{} << false << QStringList{u"local"_s} << QStringList{u"Bạn"_s}
                                     << int(L::Single) << 2 << QSizeF(104, 148);
        // Uid 9 has no participant entry. As the sole remote it takes the call's title, Lan; in
        // the rows with more remotes the same uid is called "Thành viên".
        QTest::newRow("one remote, named by the call") << QList<qint64>{9} << false
                                                       << QStringList{u"local"_s, u"remote-9-camera"_s}
                                                       << QStringList{u"Bạn"_s, u"Lan"_s} << int(L::Inset) << 2 << QSizeF(104, 148);
        // Sharing changes the own tile's tag and turns the upright 104 x 148 inset into a wide 176
        // x 112 one. The key stays "local", so the tile keeps its identity.
        QTest::newRow("one remote while sharing") << QList<qint64>{9} << true
                                                  << QStringList{u"local"_s, u"remote-9-camera"_s}
                                                  << QStringList{u"Bạn · màn hình"_s, u"Lan"_s} << int(L::Inset) << 2
                                                  << QSizeF(176, 112);
        QTest::newRow("two remotes") << QList<qint64>{1, 9} << false
                                     << QStringList{u"local"_s, u"remote-1-camera"_s, u"remote-9-camera"_s}
                                     << QStringList{u"Bạn"_s, u"Minh"_s, u"Thành viên"_s} << int(L::Grid) << 2 << QSizeF(104, 148);
        QTest::newRow("four remotes") << QList<qint64>{1, 2, 3, 9} << false
                                      << QStringList{u"local"_s, u"remote-1-camera"_s, u"remote-2-camera"_s,
                                                     u"remote-3-camera"_s, u"remote-9-camera"_s}
                                      << QStringList{u"Bạn"_s, u"Minh"_s, u"Thành viên"_s, u"Thành viên"_s, u"Thành viên"_s}
                                      << int(L::Grid) << 3 << QSizeF(104, 148);
    }
    void tiles()
    {
        QFETCH(QList<qint64>, remotes);
        QFETCH(bool, sharing);
        QFETCH(QStringList, keys);
        QFETCH(QStringList, tags);
        QFETCH(int, layout);
        QFETCH(int, columns);
        QFETCH(QSizeF, inset);
        CallWindowSnapshot s = snapshot();
        s.remoteUids = remotes;
        s.remoteCount = remotes.size();
        s.screenSharing = sharing;
        // The same single entry serves every row: uid 1 has a name and a picture, and uids 2, 3
        // and 9 have to fall back.
        s.remoteParticipants = {{1, u"Minh"_s, u"https://x.test/minh.png"_s}};
        CallWindowViewModel view;
        // Attached while the model is still empty, so it watches the rows being inserted as well.
        // A broken model rule is reported as a test failure.
        QAbstractItemModelTester tester(view.tiles());
        view.setSnapshot(s);
        // The column variable named keys hides the helper here, hence the leading colons.
        QCOMPARE(::keys(view.tiles()->tiles()), keys);
        QStringList shownTags;
        for (const CallWindowTile &t : view.tiles()->tiles())
            shownTags.append(t.tag);
        QCOMPARE(shownTags, tags);
        QCOMPARE(int(view.tileLayout()), layout);
        QCOMPARE(view.gridColumns(), columns);
        QCOMPARE(view.insetSize(), inset);
        // Avatars: the participant's, else the call's; the own one from the snapshot.
        for (const CallWindowTile &t : view.tiles()->tiles()) {
            // The local tile is skipped, so this covers the remotes alone: uid 1 shows minh.png,
            // the others the call's lan.png.
            if (!t.local)
                QCOMPARE(t.avatarUrl, t.uid == 1 ? u"https://x.test/minh.png"_s : u"https://x.test/lan.png"_s);
        }
    }

    // Two sources must agree before a remote's screen appears: the snapshot says uid 9 shares, and
    // the media state confirms it. Until then the tile stays a camera tile. The switch changes the
    // key, so the model removes the row and inserts a new one instead of updating it.
    void remoteShareTakesItsOwnView()
    {
        CallWindowSnapshot s = snapshot();
        s.remoteUids = {9};
        s.remoteParticipants = {{9, u"Minh"_s, std::nullopt}};
        s.remoteScreenSharingUids = {9};
        CallWindowViewModel view;
        QAbstractItemModelTester tester(view.tiles());
        view.setSnapshot(s);
        // Row 0 is the own tile, so the remote is row 1. The tile is copied, as the row it came
        // from is removed further down.
        const CallWindowTile camera = view.tiles()->tiles().at(1);
        QCOMPARE(camera.key, u"remote-9-camera"_s); // not yet taken up by the engine
        QCOMPARE(camera.tag, u"Minh"_s);
        QVERIFY(!camera.videoOff && !camera.screen);

        // Attached after the first snapshot, so the rows it inserted do not count.
        QSignalSpy removed(view.tiles(), &QAbstractItemModel::rowsRemoved);
        QSignalSpy inserted(view.tiles(), &QAbstractItemModel::rowsInserted);
        CallWindowMediaState media;
        media.confirmedScreenSharingUids = {9};
        view.setMediaState(media);
        const CallWindowTile screen = view.tiles()->tiles().at(1);
        QCOMPARE(screen.key, u"remote-9-screen"_s);
        QCOMPARE(screen.tag, u"Minh · màn hình"_s);
        QVERIFY(screen.screen && !screen.stuck);
        QCOMPARE(removed.size(), 1); // a new view for the screen
        QCOMPARE(inserted.size(), 1);

        // The confirmation from before stays in the same object. The stuck mark is an addition to
        // a confirmed share, and the tile remains the screen tile.
        media.stuckScreenShareUids = {9};
        view.setMediaState(media);
        QVERIFY(view.tiles()->tiles().at(1).stuck);
    }

    // Rows are 0 for the own tile, then uid 1, then uid 2. In the speaking set, 0 stands for the
    // own side.
    void speakingTouchesOnlyItsTile()
    {
        CallWindowSnapshot s = snapshot();
        s.remoteUids = {1, 2};
        CallWindowViewModel view;
        QAbstractItemModelTester tester(view.tiles());
        view.setSnapshot(s);
        QSignalSpy changed(view.tiles(), &QAbstractItemModel::dataChanged);
        QSignalSpy anybody(&view, &CallWindowViewModel::speakingChanged);
        view.setSpeaking({2});
        QCOMPARE(changed.size(), 1);
        QCOMPARE(changed.first().at(0).toModelIndex().row(), 2);
        QVERIFY(view.speaking());
        // Uid 2 was speaking already, so its row must stay quiet. Only row 0 changes, which brings
        // the total from one to two.
        view.setSpeaking({0, 2});
        QCOMPARE(changed.size(), 2);
        QCOMPARE(changed.last().at(0).toModelIndex().row(), 0);
        // speakingChanged tells whether anybody speaks. It went from no to yes once, and the
        // second set leaves that answer as it was.
        QCOMPARE(anybody.size(), 1); // somebody spoke all along
        QVERIFY(view.tiles()->tiles().at(0).speaking);
    }

    // Screens move ahead of the windows whatever the incoming order, with a divider between the
    // groups. The divider needs both groups: windows alone get none, and an empty list gives no
    // entry at all.
    void screenSourceEntries_data()
    {
        QTest::addColumn<QList<ScreenSource>>("sources");
        QTest::addColumn<QStringList>("kinds");
        QTest::newRow("windows only") << QList<ScreenSource>{{7, true, u"Editor"_s}, {8, true, u"Trình duyệt"_s}}
                                      << QStringList{u"window"_s, u"window"_s};
        QTest::newRow("screens first") << QList<ScreenSource>{{7, true, u"Editor"_s}, {1, false, u"Màn hình"_s}, {8, true, u"B"_s}}
                                       << QStringList{u"screen"_s, u"divider"_s, u"window"_s, u"window"_s};
        QTest::newRow("nothing") << QList<ScreenSource>{} << QStringList{};
    }
    void screenSourceEntries()
    {
        QFETCH(QList<ScreenSource>, sources);
        QFETCH(QStringList, kinds);
        QStringList shown;
        for (const QVariant &e : CallWindowViewModel::screenSourceEntries(sources))
            shown.append(e.toMap().value(u"kind"_s).toString());
        QCOMPARE(shown, kinds);
    }

    // Records what would go to the main window. The share request travels as JSON text inside a
    // string, while accept and decline carry the snapshot's callId.
    void controlsSend()
    {
        CallWindowViewModel view;
        QStringList sent;
        view.setSender([&](const QString &method, const QJsonValue &argument) {
            // An argument that is not a string is left out of the record and the method stands
            // alone.
            sent.append(argument.isString() ? method + u' ' + argument.toString() : method);
        });
        CallWindowSnapshot s = snapshot(u"ringing"_s);
        s.isIncoming = true;
        view.setSnapshot(s);
        view.startScreenShare(3, true);
        view.startScreenShare(0, false);
        view.accept();
        // Decline is still sent after accept: the view model holds no guard against a second
        // answer. The incoming screen has it.
        view.decline();
        QCOMPARE(sent, (QStringList{u"startScreenShare {\"sourceId\":3,\"isWindow\":true}"_s,
                                    u"startScreenShare {\"sourceId\":0,\"isWindow\":false}"_s, u"accept c1"_s, u"decline c1"_s}));
    }

    // A pick has two effects that must go together: the engine in this window switches its device,
    // and the main window is told.
    void outputPickerSwitchesThisWindowsEngine()
    {
        // Installed before the snapshot is applied, because the controller creates its engine
        // while joining and must get the scripted one.
        auto world = FakeRtcWorld::install();
        world->script.playbackDevices = {{u"spk"_s, u"Loa"_s}, {u"hp"_s, u"Tai nghe"_s}};
        world->script.playbackDevice = u"spk"_s;
        CallWindowMediaController media;
        media.setLogRelay([](const QString &) {});
        CallWindowViewModel view;
        QStringList sent;
        view.setSender([&](const QString &method, const QJsonValue &argument) { sent.append(method + u' ' + argument.toString()); });

        // Without an engine: nothing to offer, and a pick changes nothing.
        QCOMPARE(view.audioOutputs().value(u"devices"_s).toList().size(), 0);

        // With a channel and a token the controller can join. Events are processed while the task
        // is still held, so the service exists at the next check.
        CallWindowSnapshot s = snapshot(u"connecting"_s);
        s.channelName = u"chan"_s;
        s.agoraToken = u"tok"_s;
        { auto applying = media.applySnapshot(s); QCoreApplication::processEvents(); }
        QVERIFY(media.service());
        view.setMediaController(&media);
        QVERIFY(view.engine());

        QVariantMap outputs = view.audioOutputs();
        QCOMPARE(outputs.value(u"currentId"_s).toString(), u"spk"_s);
        QCOMPARE(outputs.value(u"devices"_s).toList().size(), 2);
        // The current device is compared first. Picking it again neither sends a message nor
        // touches the engine.
        view.chooseAudioOutput(u"spk"_s); // the current one: nothing
        QVERIFY(sent.isEmpty());
        QCOMPARE(world->count(u"setPlaybackDevice"_s), 0);
        view.chooseAudioOutput(u"hp"_s);
        QCOMPARE(sent, QStringList{u"setAudioOutput hp"_s});
        QCOMPARE(world->count(u"setPlaybackDevice(hp)"_s), 1);
        // The second read gives "hp" without a new snapshot, so the mark comes from the engine's
        // own state.
        QCOMPARE(view.audioOutputs().value(u"currentId"_s).toString(), u"hp"_s); // the check follows the engine
        { auto leaving = media.applySnapshot(std::nullopt); QCoreApplication::processEvents(); }
        setRtcEngineFactory({});
    }
};

// No GUI application is needed: the view model and its list model run under a plain
// QCoreApplication, without a display.
QTEST_GUILESS_MAIN(TestCallWindowScreens)
#include "tst_call_window_screens.moc"
