// The call window's channel as the main window speaks it: the snapshot's text, the speaking list, the
// coalescing of passes, the choice of snapshot, the "state" sends with their retries, and the
// dispatch of the window's methods.
#include "features/calls/window/call_window_bridge.h"
#include "features/calls/window/call_window_snapshot.h"
#include "features/calls/window/serial_queue.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "windows/window_registry.h"
#include "zone_guard.h"

#include "../../core/supabase/await_task.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <QtTest>

#include <cmath>

using namespace kv;
using kv::test::awaitTask;
using namespace Qt::Literals::StringLiterals;

namespace {

// The channel name is built from the id, so "c9" gives "chan-c9", and the defaults make a ringing
// voice call. The row has a start time even when the call only rings, which lets
// buildSnapshotChoice show that an incoming snapshot leaves it out. value() expects fromJson to
// accept the row.
Call makeCall(const QString &id, const QString &status = u"ringing"_s, const QString &type = u"voice"_s)
{
    QJsonObject row{{u"id"_s, id},           {u"group_id"_s, u"g1"_s},      {u"caller_id"_s, u"u2"_s},
                    {u"channel_name"_s, QString(u"chan-"_s + id)}, {u"call_type"_s, type}, {u"status"_s, status},
                    {u"started_at"_s, u"2025-03-05T09:00:00"_s}};
    return Call::fromJson(row).value();
}

// A participant without a uid is a row with no "agora_uid" key at all, not one with null.
// buildSnapshotChoice uses that form for somebody who must not appear among the remote
// participants.
CallParticipant participant(const QString &user, std::optional<qint64> uid)
{
    QJsonObject row{{u"user_id"_s, user}, {u"call_id"_s, u"c1"_s}, {u"status"_s, u"joined"_s}};
    if (uid)
        row.insert(u"agora_uid"_s, double(*uid));
    return CallParticipant::fromJson(row).value();
}

// The avatar ends in the profile's id, so a comparison also shows whose picture was taken, not
// just that there was one.
Profile profile(const QString &id, const QString &name)
{
    return Profile::fromJson(QJsonObject{{u"id"_s, id}, {u"display_name"_s, name}, {u"avatar_url"_s, QString(u"https://a/"_s + id)}}).value();
}

// Most fields hold something other than their default, so a key lost in encoding or decoding makes
// the round trip unequal. The own avatar stays unset on purpose, as snapshotRoundTrip looks for
// its explicit null.
CallWindowSnapshot fullSnapshot()
{
    CallWindowSnapshot s;
    s.callId = u"c1"_s;
    s.groupId = u"g1"_s;
    s.phase = u"active"_s;
    // The quotes and the line break have to be escaped, or the text would not parse again.
    s.title = u"Nhóm \"A\"\n"_s;
    s.avatarUrl = u"https://a/g"_s;
    s.isVideo = true;
    s.cameraOn = true;
    s.speakerOn = true;
    s.remoteCount = 2;
    // The 250 milliseconds are there to be lost: a text cut to whole seconds would fail both the
    // comparison and the pattern in snapshotRoundTrip.
    s.startedAt = QDateTime(QDate(2025, 3, 5), QTime(9, 0, 1, 250), Qt::LocalTime);
    s.endedByBusy = true;
    s.channelName = u"chan"_s;
    s.agoraToken = u"tok"_s;
    s.myUid = 7;
    // Descending on purpose: a codec that sorted the uids would return {8, 9} and no longer equal
    // the original.
    s.remoteUids = {9, 8};
    s.remoteVideoOnUids = {8};
    s.screenSharing = true;
    s.screenSourceId = 3;
    s.screenSourceIsWindow = true;
    s.remoteScreenSharingUids = {9};
    // One participant without an avatar and one with, so the null and the text form are both
    // written and read back.
    s.remoteParticipants = {CallWindowParticipant{9, u"Bình"_s, std::nullopt}, CallWindowParticipant{8, u"Chi"_s, u"https://a/c"_s}};
    return s;
}

// A call window stand-in on the registry: records what reaches it and answers "state" as told.
struct FakeWindow
{
    qint64 id = 0;
    // Null when the window was built not to answer. Its handler captures this, so the object must
    // stay where it is; the tests therefore keep the windows behind shared pointers.
    std::unique_ptr<WindowChannel> channel;
    QStringList received; // "state", "speaking:[0]", "closed"
    // One entry for each "state" that arrives, refused ones included, so last() is the newest text
    // sent and not the newest one accepted.
    QStringList stateTexts;
    // May be switched while the window lives, because the handler reads it at each "state".
    bool failState = false;

    explicit FakeWindow(qint64 windowId, bool answer = true) : id(windowId)
    {
        if (!answer)
            return; // no handler: every call to it fails
        channel = std::make_unique<WindowChannel>(id, callWindowChannelName());
        channel->setMethodHandler([this](const WindowCall &call, WindowReply reply) {
            if (call.method == u"state") {
                received.append(u"state"_s);
                stateTexts.append(call.arguments.toString());
                // The call is recorded before this test, so counts of "state" are counts of
                // attempts. Text that does not decode is refused even when failState is off, which
                // makes a malformed snapshot show up as a failed send.
                if (failState || !CallWindowSnapshot::decode(call.arguments.toString())) {
                    reply.fail(u"no"_s);
                    return;
                }
            } else if (call.method == u"speaking") {
                // The list goes into the entry itself, so one string comparison checks the method,
                // its argument and its place in the order: "[0,4]" becomes "speaking:[0,4]".
                received.append(u"speaking:"_s + call.arguments.toString());
            } else {
                received.append(call.method);
            }
            // Reached for everything except a refused "state", which has returned above; each call
            // thus gets exactly one reply.
            reply.send();
        });
    }
};

} // namespace

// Runs the bridge against fakes. A test sets the members that the sources read, calls sync(), lets
// the event loop turn with settle(), then looks at what the fake windows, the host and the actions
// recorded. Time moves only when a test advances m_clock, so retries can be checked to the
// millisecond.
class TestCallWindowBridge : public QObject
{
    Q_OBJECT

    FakeClock m_clock;
    // The sources and the fake facility the bridge under test reads.
    std::optional<QString> m_ringing;
    std::optional<CallState> m_active;
    std::optional<CallEndedState> m_ended;
    // The calls that fetchCall can find. An id that is absent here plays a call that cannot be
    // read.
    QHash<QString, Call> m_calls;
    QHash<QString, ShellSources::GroupFace> m_groups;
    QList<Profile> m_members;
    // Counts lookups, found or not, so that a test can prove a snapshot was made without one.
    int m_fetches = 0;
    // Keeps a window's record after the host has destroyed it, so tests can still read its id and
    // what it received.
    QList<std::shared_ptr<FakeWindow>> m_windows;
    // Read only when a window is created: changing it affects the next window and leaves existing
    // ones as they are.
    bool m_windowsAnswer = true;
    QList<qint64> m_shown, m_hidden, m_destroyed;
    // One text per action, in the order of the calls, with the arguments after the name. Flags
    // appear as 0 or 1, as in "userOffline 5 1".
    QStringList m_actions;

    // The lambdas hold this and no copies, so a bridge made from them must not outlive the test
    // object. Nothing is really shown or hidden; the ids are only noted.
    CallWindowBridge::Host host()
    {
        CallWindowBridge::Host h;
        h.createHidden = [this]() -> QCoro::Task<Result<qint64>> {
            const qint64 id = WindowRegistry::instance().createWindow(QJsonObject{{u"type"_s, u"call_window"_s}});
            // The fake is listening before the id is handed back, so the bridge's first "state"
            // already meets a handler, unless the test asked for a window that does not answer.
            m_windows.append(std::make_shared<FakeWindow>(id, m_windowsAnswer));
            co_return id;
        };
        h.show = [this](qint64 id) { m_shown.append(id); };
        h.hide = [this](qint64 id) { m_hidden.append(id); };
        // Closing the id in the registry matters as well as recording it:
        // unansweredWindowIsReplaced checks that the registry no longer knows the window.
        h.destroy = [this](qint64 id) {
            m_destroyed.append(id);
            WindowRegistry::instance().closeWindow(id);
        };
        return h;
    }
    // The sources read the members at the moment of the call. A test can therefore change m_active
    // or m_ringing after the bridge is built, and the next pass sees the new value.
    CallWindowBridge::Sources sources()
    {
        CallWindowBridge::Sources s;
        s.ringingId = [this] { return m_ringing; };
        s.activeCall = [this] { return m_active; };
        s.endedState = [this] { return m_ended; };
        s.fetchCall = [this](QString id) -> QCoro::Task<std::optional<Call>> {
            ++m_fetches;
            // Suspends before looking the call up, so a pass that fetches really is asynchronous
            // and finishes only once the event loop has turned.
            co_await nextEventLoopTurn();
            if (!m_calls.contains(id))
                co_return std::nullopt;
            co_return m_calls.value(id);
        };
        s.group = [this](QString id) -> std::optional<ShellSources::GroupFace> {
            if (!m_groups.contains(id))
                return std::nullopt;
            return m_groups.value(id);
        };
        // The group id is ignored: whichever group is asked for, the members are those the test
        // has set.
        s.members = [this](QString) { return m_members; };
        s.myAvatarUrl = [] { return std::optional<QString>(u"https://a/me"_s); };
        return s;
    }
    CallWindowBridge::Actions actions()
    {
        CallWindowBridge::Actions a;
        // Operations without arguments share this one entry and are told apart by name; "hangUp"
        // and "stopScreenShare" arrive here unchanged.
        a.control = [this](QString name) -> QCoro::Task<> {
            m_actions.append(name);
            co_return;
        };
        a.startScreenShare = [this](bool w, qint64 id) { m_actions.append(u"startScreenShare %1 %2"_s.arg(w).arg(id)); };
        a.audioOutputs = [] { return QPair<std::optional<QString>, QList<QVariantMap>>(); };
        a.setAudioOutput = [this](QString id) { m_actions.append(u"setAudioOutput "_s + id); };
        a.accept = [this](Call c) -> QCoro::Task<> {
            m_actions.append(u"accept "_s + c.id());
            co_return;
        };
        a.decline = [this](Call c) -> QCoro::Task<> {
            m_actions.append(u"decline "_s + c.id());
            co_return;
        };
        a.clearRinging = [this](QString id) { m_actions.append(u"clearRinging "_s + id); };
        a.dismissEnded = [this] { m_actions.append(u"dismissEnded"_s); };
        a.mediaJoined = [this] { m_actions.append(u"mediaJoined"_s); };
        a.userJoined = [this](qint64 uid) { m_actions.append(u"userJoined %1"_s.arg(uid)); };
        a.userOffline = [this](qint64 uid, bool left) { m_actions.append(u"userOffline %1 %2"_s.arg(uid).arg(left)); };
        a.videoMuted = [this](qint64 uid, bool m) { m_actions.append(u"videoMuted %1 %2"_s.arg(uid).arg(m)); };
        // The set is written in ascending order without duplicates, so remotes of [4,2,4] are
        // recorded as "{2, 4}".
        a.speaking = [this](bool local, const UidSet &r) {
            m_actions.append(u"speaking %1 %2"_s.arg(local).arg(uidSetText(r)));
        };
        a.connectionFailed = [this] { m_actions.append(u"connectionFailed"_s); };
        a.cameraUnavailable = [this] { m_actions.append(u"cameraUnavailable"_s); };
        a.tokenExpire = [this]() -> QCoro::Task<> {
            m_actions.append(u"tokenExpire"_s);
            co_return;
        };
        a.appendLog = [this](QString line) { m_actions.append(u"log "_s + line); };
        return a;
    }
    // Attaching already starts a pass, so the sources must be filled before this is called. Tests
    // that only want buildSnapshot or handleAction construct the bridge themselves and leave it
    // unattached, which keeps it from opening a window of its own.
    std::unique_ptr<CallWindowBridge> makeBridge()
    {
        auto b = std::make_unique<CallWindowBridge>(Ref(), host(), sources(), actions());
        b->attach();
        return b;
    }
    // A video call with own uid 7 and a token. The uid matters in buildSnapshotChoice, where the
    // participant with uid 7 must be recognised as the user.
    CallState activeState()
    {
        CallState s = CallState::accepted(makeCall(u"c1"_s, u"active"_s, u"video"_s));
        return s.copyWith({.myUid = 7, .agoraToken = u"tok"_s});
    }
    // Lets the loopback deliveries and the bridge's passes run.
    void settle(int turns = 20)
    {
        // One turn is not enough, because a pass goes through several steps that each wait for the
        // loop: creating the window, sending, receiving the reply. The number is a generous bound;
        // no real time is waited for, since retries hang on the fake clock.
        for (int i = 0; i < turns; ++i)
            QCoreApplication::processEvents();
    }

private Q_SLOTS:
    // Runs before each test and each data row. The clock is replaced before any bridge exists, so
    // no timer can start on the real one.
    void init()
    {
        setClock(&m_clock);
        m_ringing.reset();
        m_active.reset();
        m_ended.reset();
        m_calls.clear();
        m_groups.clear();
        m_members.clear();
        m_fetches = 0;
        m_windows.clear();
        m_windowsAnswer = true;
        m_shown.clear();
        m_hidden.clear();
        m_destroyed.clear();
        m_actions.clear();
    }
    // The order counts: the windows leave the registry before their handlers go, deliveries still
    // queued then run out, and only after that is the fake clock taken away. Ids that the host has
    // already closed are simply closed again.
    void cleanup()
    {
        for (const auto &w : std::as_const(m_windows))
            WindowRegistry::instance().closeWindow(w->id);
        m_windows.clear();
        settle();
        setClock(nullptr);
    }

    // ---- the snapshot's text

    void snapshotRoundTrip()
    {
        // Compares twice, the decoded value with the original and the second text with the first,
        // so a difference that equality overlooked would still show in the text.
        const CallWindowSnapshot s = fullSnapshot();
        const QString text = s.encode();
        const std::optional<CallWindowSnapshot> back = CallWindowSnapshot::decode(text);
        QVERIFY(back);
        QCOMPARE(*back, s);
        QCOMPARE(back->encode(), text);
        // Every key, in the table's order, with explicit nulls and integers without a fraction.
        const QStringList keys{u"callId"_s, u"groupId"_s, u"phase"_s, u"isIncoming"_s, u"title"_s, u"avatarUrl"_s,
                               u"myAvatarUrl"_s, u"isVideo"_s, u"cameraOn"_s, u"micMuted"_s, u"speakerOn"_s,
                               u"remoteCount"_s, u"startedAt"_s, u"showEndScreen"_s, u"endedByNetworkLoss"_s,
                               u"endedByBusy"_s, u"channelName"_s, u"agoraToken"_s, u"myUid"_s, u"remoteUids"_s,
                               u"remoteVideoOnUids"_s, u"screenSharing"_s, u"screenSourceId"_s,
                               u"screenSourceIsWindow"_s, u"remoteScreenSharingUids"_s, u"remoteParticipants"_s};
        // Each search starts where the previous key was found. A key that comes too early gives
        // -1, which is below at, and fails. The quotes and the colon in the pattern keep
        // "avatarUrl" from matching inside "myAvatarUrl".
        int at = 0;
        for (const QString &key : keys) {
            const int found = text.indexOf(u"\""_s + key + u"\":"_s, at);
            QVERIFY2(found >= at, qPrintable(key));
            at = found;
        }
        QVERIFY(text.contains(u"\"myAvatarUrl\":null"_s));
        // The comma belongs to the check: "2.0," would not match.
        QVERIFY(text.contains(u"\"remoteCount\":2,"_s));
        // The offset depends on the zone of the machine running the test, so only its form is
        // checked, while the local time and the milliseconds are exact.
        QVERIFY(QRegularExpression(u"\"startedAt\":\"2025-03-05T09:00:01\\.250[+-]\\d\\d:\\d\\d\""_s).match(text).hasMatch());
        QVERIFY(text.contains(u"{\"agoraUid\":9,\"name\":\"Bình\",\"avatarUrl\":null}"_s));
        // The loop above finds missing keys; this count finds an added one, which would need a
        // place in the list.
        QCOMPARE(QJsonDocument::fromJson(text.toUtf8()).object().size(), 26);

        // An absent start time must stay in the text as null, not vanish as a key.
        CallWindowSnapshot noStart = s;
        noStart.startedAt.reset();
        QVERIFY(noStart.encode().contains(u"\"startedAt\":null"_s));
    }

    // A name is written as Qt's JSON writer writes it, whatever it holds.
    void snapshotTextEscapes_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("plain") << u"Bình"_s;
        QTest::newRow("quote and backslash") << u"a\"b\\c"_s;
        QTest::newRow("control characters") << u"\b\f\n\r\t\u0001\u001f\u007f"_s;
        QTest::newRow("outside the basic plane") << u"x😀y"_s;
        QTest::newRow("line separator") << u"a\u2028b"_s;
        QTest::newRow("lone surrogate") << u"x"_s + QChar(0xD800) + u"y"_s;
        // An avatar that holds an empty name is still a value, so it must be written as "" and not
        // as null.
        QTest::newRow("empty") << QString();
    }
    void snapshotTextEscapes()
    {
        QFETCH(QString, name);
        CallWindowSnapshot s;
        s.title = name;
        s.remoteParticipants = {CallWindowParticipant{1, name, name}};
        // Qt's writer takes only an array or an object at the top, so the name is wrapped in an
        // array and the brackets are cut off again: ["abc"] is 7 bytes, and the 5 from the second
        // on are the quoted name.
        const QByteArray array = QJsonDocument(QJsonArray{name}).toJson(QJsonDocument::Compact);
        const QString written = QString::fromUtf8(array.mid(1, array.size() - 2));
        const QString text = s.encode();
        QVERIFY(text.contains(u"\"title\":"_s + written + u","_s));
        QVERIFY(text.contains(u"{\"agoraUid\":1,\"name\":"_s + written + u",\"avatarUrl\":"_s + written + u"}"_s));
    }

    void snapshotDecoding_data()
    {
        QTest::addColumn<QString>("json");
        QTest::addColumn<bool>("ok");
        // The smallest text that is accepted: call id, group id and phase. The rows below take one
        // away or give a value the wrong type.
        QTest::newRow("three keys") << u"{\"callId\":\"c\",\"groupId\":\"g\",\"phase\":\"ended\"}"_s << true;
        QTest::newRow("no phase") << u"{\"callId\":\"c\",\"groupId\":\"g\"}"_s << false;
        QTest::newRow("number callId") << u"{\"callId\":5,\"groupId\":\"g\",\"phase\":\"x\"}"_s << false;
        QTest::newRow("not an object") << u"[1]"_s << false;
        QTest::newRow("not json") << u"{callId"_s << false;
        QTest::newRow("text flag") << u"{\"callId\":\"c\",\"groupId\":\"g\",\"phase\":\"x\",\"cameraOn\":\"yes\"}"_s << false;
        // Null counts as an absent flag and leaves it false, whereas the text "yes" in the row
        // above refuses the whole state.
        QTest::newRow("null flag") << u"{\"callId\":\"c\",\"groupId\":\"g\",\"phase\":\"x\",\"cameraOn\":null}"_s << true;
    }
    void snapshotDecoding()
    {
        QFETCH(QString, json);
        QFETCH(bool, ok);
        const std::optional<CallWindowSnapshot> s = CallWindowSnapshot::decode(json);
        QCOMPARE(s.has_value(), ok);
        if (!s)
            return;
        // Only accepted rows get here, and neither sets more than the three required keys to a
        // value, so these are the defaults. The source id starts at -1, not 0.
        QCOMPARE(s->screenSourceId, -1);
        QCOMPARE(s->myUid, 0);
        QCOMPARE(s->title, QString());
        QVERIFY(s->remoteUids.isEmpty() && s->remoteParticipants.isEmpty());
        QVERIFY(!s->cameraOn && !s->isIncoming && !s->showEndScreen);
    }

    // Bad detail does not cost the whole state. Fractions are cut toward zero, so 1.9 becomes 1
    // and -2.5 becomes -2, which wraps to 4294967296 - 2 = 4294967294. An unreadable start time is
    // dropped alone, and a name that is missing or null gets the fallback.
    void snapshotLenientValues()
    {
        const auto s = CallWindowSnapshot::decode(
            u"{\"callId\":\"c\",\"groupId\":\"g\",\"phase\":\"active\",\"remoteUids\":[1.9,-2.5],"
            "\"startedAt\":\"garbage\",\"remoteParticipants\":[{\"agoraUid\":4.7},{\"agoraUid\":5,\"name\":null}]}"_s);
        QVERIFY(s);
        QCOMPARE(s->remoteUids, (QList<qint64>{1, 4294967294})); // the engine's 32-bit unsigned -2
        QVERIFY(!s->startedAt);
        QCOMPARE(s->remoteParticipants.size(), 2);
        QCOMPARE(s->remoteParticipants.at(0).agoraUid, 4);
        QCOMPARE(s->remoteParticipants.at(0).name, u"Thành viên"_s);
        QCOMPARE(s->remoteParticipants.at(1).name, u"Thành viên"_s);
    }

    // The start time names one moment, also in the hour that repeats when summer time ends (an old
    // snapshot's text without offset still reads as local time).
    void snapshotStartInTheRepeatedHour()
    {
        // Berlin leaves summer time on 25 October 2026 at 01:00 UTC, so 00:30 UTC (+02:00) and
        // 01:30 UTC (+01:00) both read 02:30 on the clock.
        const kv::test::ZoneGuard zone("Europe/Berlin");
        CallWindowSnapshot s = fullSnapshot();
        for (const char *utc : {"2026-10-25T00:30:00.000Z", "2026-10-25T01:30:00.000Z"}) {
            s.startedAt = QDateTime::fromString(QString::fromLatin1(utc), Qt::ISODateWithMs).toLocalTime();
            QCOMPARE(s.startedAt->time(), QTime(2, 30));
            const std::optional<CallWindowSnapshot> back = CallWindowSnapshot::decode(s.encode());
            QVERIFY(back && back->startedAt);
            // Compared as moments, because the wall time is the same for both; a text without the
            // offset would bring one of them back an hour off.
            QCOMPARE(back->startedAt->toMSecsSinceEpoch(), s.startedAt->toMSecsSinceEpoch());
        }
        const std::optional<CallWindowSnapshot> old = CallWindowSnapshot::decode(
            u"{\"callId\":\"c\",\"groupId\":\"g\",\"phase\":\"active\",\"startedAt\":\"2026-03-05T09:00:00.000\"}"_s);
        QVERIFY(old && old->startedAt);
        // In March Berlin is one hour ahead of UTC, so 09:00 without an offset means 08:00 UTC.
        QCOMPARE(old->startedAt->toUTC(), QDateTime(QDate(2026, 3, 5), QTime(8, 0), Qt::UTC));
    }

    // Numbers from outside: uids read as the engine's 32-bit unsigned numbers, whatever their size; a
    // plain integer field beyond the 64-bit range refuses the state as a mistyped one does.
    void snapshotNumbersOutOfRange_data()
    {
        QTest::addColumn<QString>("fields");
        QTest::addColumn<bool>("ok");
        QTest::addColumn<qint64>("uid"); // of the first remote participant, or the first remote uid
        // 1e16 is 2328306 times 2^32 plus 1874919424, and that remainder is the uid expected. For
        // 1e300 the expected value is computed with fmod, which is exact for doubles.
        QTest::newRow("participant uid above 9e15")
            << u"\"remoteParticipants\":[{\"agoraUid\":1e16,\"name\":\"A\"}]"_s << true << qint64(1874919424);
        QTest::newRow("participant uid 1e300") << u"\"remoteParticipants\":[{\"agoraUid\":1e300}]"_s << true
                                              << qint64(std::fmod(1e300, 4294967296.0));
        QTest::newRow("uid 2^32 + 5") << u"\"remoteUids\":[4294967301]"_s << true << qint64(5);
        QTest::newRow("uid list 1e300") << u"\"remoteUids\":[1e300,-1e300]"_s << true << qint64(std::fmod(1e300, 4294967296.0));
        QTest::newRow("myUid 1e300") << u"\"myUid\":1e300"_s << false << qint64(0);
        QTest::newRow("remoteCount -1e300") << u"\"remoteCount\":-1e300"_s << false << qint64(0);
        // Just past the largest signed 64-bit number, about 9.22e18, so a conversion that checked
        // only for much larger values would miss it.
        QTest::newRow("screenSourceId 9.3e18") << u"\"screenSourceId\":9.3e18"_s << false << qint64(0);
    }
    void snapshotNumbersOutOfRange()
    {
        QFETCH(QString, fields);
        QFETCH(bool, ok);
        QFETCH(qint64, uid);
        const std::optional<CallWindowSnapshot> s =
            CallWindowSnapshot::decode(u"{\"callId\":\"c\",\"groupId\":\"g\",\"phase\":\"active\","_s + fields + u"}"_s);
        QCOMPARE(s.has_value(), ok);
        if (!s)
            return;
        // A row fills either the participants or the uid list; the uid to compare comes from
        // whichever it is.
        QCOMPARE(s->remoteParticipants.isEmpty() ? s->remoteUids.value(0) : s->remoteParticipants.at(0).agoraUid, uid);
        // Once reduced to 32 bits, the uids must survive another round trip unchanged.
        QCOMPARE(CallWindowSnapshot::decode(s->encode()), s);
        QVERIFY(decodeSpeaking(u"[1e300, 1e16]"_s));
    }

    // The set sorts the uids, so {5, 0, 3} always gives the same text "[0,3,5]", and equal sets
    // can be compared as text. Uid 0 stands for the user of this program: in changeDetection,
    // local speaking together with remote 4 gives "[0,4]". Fractions are cut, and an object is not
    // a list.
    void speakingText()
    {
        QCOMPARE(encodeSpeaking({5, 0, 3}), u"[0,3,5]"_s);
        QCOMPARE(encodeSpeaking({}), u"[]"_s);
        QCOMPARE(decodeSpeaking(u"[0, 2.7]"_s), (std::optional<std::set<qint64>>(std::set<qint64>{0, 2})));
        QVERIFY(!decodeSpeaking(u"{}"_s));
    }

    // ---- coalescing

    void coalescing()
    {
        int passes = 0;
        // Keeps the first pass open until the test sets it. Without that, the pass would be over
        // before the further requests and there would be nothing to merge.
        PendingResult<bool> hold;
        bool failNext = false;
        CoalescingRunner runner([&]() -> QCoro::Task<> {
            ++passes;
            if (failNext) {
                // Cleared before the throw, so that only one pass fails and the next request can
                // show that the runner still works.
                failNext = false;
                throw std::runtime_error("pass failed");
            }
            if (passes == 1)
                (void)co_await hold.wait();
        });
        runner.request();
        // The first pass has started inside request() itself, with no turn of the event loop.
        QCOMPARE(passes, 1);
        QVERIFY(runner.running());
        runner.request();
        runner.request();
        runner.request();
        QCOMPARE(passes, 1);
        hold.set(true);
        settle();
        QCOMPARE(passes, 2); // three notifications during the pass: exactly one more
        QVERIFY(!runner.running());

        failNext = true;
        runner.request();
        settle();
        QCOMPARE(passes, 3);
        QVERIFY(!runner.running()); // a failing pass leaves the loop free
        runner.request();
        settle();
        QCOMPARE(passes, 4);
    }

    // The second job never waits for anything, yet must not begin until the first has come back
    // from its wait and finished. If the queue only ordered the starts, "b" would land between "a
    // start" and "a end".
    void serialQueueOrder()
    {
        SerialQueue queue;
        QStringList log;
        PendingResult<bool> gate;
        queue.post([&]() -> QCoro::Task<> {
            log.append(u"a start"_s);
            (void)co_await gate.wait();
            log.append(u"a end"_s);
        });
        queue.post([&]() -> QCoro::Task<> {
            log.append(u"b"_s);
            co_return;
        });
        QCOMPARE(log, QStringList{u"a start"_s});
        gate.set(true);
        settle();
        QCOMPARE(log, (QStringList{u"a start"_s, u"a end"_s, u"b"_s}));
    }

    // ---- change detection and close

    void changeDetection()
    {
        // Set before the bridge is made, so the pass started by attaching already has a call to
        // show.
        m_active = activeState();
        auto bridge = makeBridge();
        settle();
        QCOMPARE(m_windows.size(), 1);
        FakeWindow &w = *m_windows.first();
        QCOMPARE(w.received.count(u"state"_s), 1);
        QCOMPARE(m_shown, QList<qint64>{w.id});

        bridge->sync(); // the same state again
        settle();
        QCOMPARE(w.received.count(u"state"_s), 1);

        m_active = m_active->copyWith({.remoteUids = QList<qint64>{3, 4}});
        bridge->sync();
        settle();
        // The same uids in another order still count as a change, which makes the third "state":
        // the first one, {3, 4} and {4, 3}.
        m_active = m_active->copyWith({.remoteUids = QList<qint64>{4, 3}}); // only the order
        bridge->sync();
        settle();
        QCOMPARE(w.received.count(u"state"_s), 3);

        // Who speaks is not part of the snapshot's 26 keys; it travels as a message of its own.
        m_active = m_active->copyWith({.localSpeaking = true, .remoteSpeakingUids = UidSet{4}});
        bridge->sync();
        settle();
        QVERIFY(w.received.contains(u"speaking:[0,4]"_s));
        QCOMPARE(bridge->lastSpeakingJson(), u"[0,4]"_s);
        QCOMPARE(m_shown.size(), 1); // shown once

        m_active.reset();
        bridge->sync();
        settle();
        QCOMPARE(w.received.last(), u"closed"_s);
        // Forgetting the last snapshot is what lets the next call send its first "state", even if
        // its text were the same as before.
        QCOMPARE(bridge->lastSnapshotJson(), QString());
        QCOMPARE(bridge->lastSpeakingJson(), u"[]"_s);
        QCOMPARE(bridge->windowId(), std::optional<qint64>(w.id)); // kept for the next call
        bridge->sync();
        settle();
        QCOMPARE(w.received.count(u"closed"_s), 1); // nothing sent since the last close

        // The next call: same window, shown again after its first "state".
        m_ended = CallEndedState{true, u"g1"_s};
        bridge->sync();
        settle();
        QCOMPARE(m_windows.size(), 1);
        QCOMPARE(m_shown.size(), 2);
        // With no call left, the snapshot comes from the ended state alone: the call id is empty,
        // the network loss is carried over, and the title is the fallback because no group is
        // loaded.
        const auto ended = CallWindowSnapshot::decode(w.stateTexts.last());
        QVERIFY(ended && ended->showEndScreen && ended->endedByNetworkLoss && ended->callId.isEmpty());
        QCOMPARE(ended->phase, u"ended"_s);
        QCOMPARE(ended->title, u"Cuộc gọi"_s);
        bridge->dispose();
    }

    // ---- which snapshot

    void buildSnapshotChoice()
    {
        // Not attached: buildSnapshot gets its inputs as arguments here, and no window should
        // appear.
        auto bridge = std::make_unique<CallWindowBridge>(Ref(), host(), sources(), actions());
        m_groups.insert(u"g1"_s, {u"Nhóm A"_s, u"https://a/g1"_s});
        m_members = {profile(u"u2"_s, u"Bình"_s), profile(u"u3"_s, u"Chi"_s)};
        // Four participants for four cases: uid 7 is the user, u2 has uid 9 and is a loaded
        // member, u3 has no uid, and u4 has uid 11 but no profile in m_members.
        CallState active = activeState().copyWith(
            {.remoteUids = QList<qint64>{9, 11},
             .participants = QList<CallParticipant>{participant(u"u1"_s, 7), participant(u"u2"_s, 9),
                                                    participant(u"u3"_s, std::nullopt), participant(u"u4"_s, 11)}});

        // An active call wins over a ringing id and an ended state.
        auto s = awaitTask(bridge->buildSnapshot(active, CallEndedState{false, u"g1"_s}, u"c9"_s));
        QVERIFY(s && *s);
        QCOMPARE((*s)->phase, u"connecting"_s);
        QCOMPARE((*s)->title, u"Nhóm A"_s);
        QCOMPARE((*s)->myAvatarUrl, std::optional<QString>(u"https://a/me"_s));
        // Counts the remote uids 9 and 11, although only one of them can be given a name below.
        QCOMPARE((*s)->remoteCount, 2);
        // Own uid, no uid and not a loaded member are left out.
        QCOMPARE((*s)->remoteParticipants, (QList<CallWindowParticipant>{{9, u"Bình"_s, u"https://a/u2"_s}}));
        // The active call was decided on without looking up the ringing id that was passed along.
        QCOMPARE(m_fetches, 0);

        // Without the group: the fallback titles.
        m_groups.clear();
        s = awaitTask(bridge->buildSnapshot(active, std::nullopt, std::nullopt));
        QCOMPARE((*s)->title, u"Cuộc gọi"_s);
        QVERIFY(!(*s)->avatarUrl);

        // A ringing live call: the incoming snapshot, even with an ended state.
        m_calls.insert(u"c9"_s, makeCall(u"c9"_s, u"ringing"_s, u"video"_s));
        // The group is still missing here, so the title is the fallback for an incoming call,
        // which differs from the one for an active call.
        s = awaitTask(bridge->buildSnapshot(std::nullopt, CallEndedState{false, u"g1"_s}, u"c9"_s));
        QVERIFY(s && *s);
        QVERIFY((*s)->isIncoming && (*s)->isVideo);
        QCOMPARE((*s)->phase, u"ringing"_s);
        QCOMPARE((*s)->title, u"Cuộc gọi đến"_s);
        QCOMPARE((*s)->screenSourceId, -1);
        QVERIFY((*s)->channelName.isEmpty() && (*s)->agoraToken.isEmpty() && !(*s)->startedAt);

        // Over or unreadable: nothing, even with an ended state.
        m_calls.insert(u"c9"_s, makeCall(u"c9"_s, u"ended"_s));
        s = awaitTask(bridge->buildSnapshot(std::nullopt, CallEndedState{false, u"g1"_s}, u"c9"_s));
        // Two levels are checked: the task has delivered a result, and that result is "no
        // snapshot".
        QVERIFY(s && !*s);
        s = awaitTask(bridge->buildSnapshot(std::nullopt, CallEndedState{false, u"g1"_s}, u"gone"_s));
        QVERIFY(s && !*s);

        s = awaitTask(bridge->buildSnapshot(std::nullopt, std::nullopt, std::nullopt));
        QVERIFY(s && !*s);
    }

    // The ringing id stays the same throughout; only the stored call changes. The window closes
    // only because each pass fetches the call again and does not trust what it read the first
    // time.
    void ringingCallOverClosesWindow()
    {
        m_calls.insert(u"c9"_s, makeCall(u"c9"_s));
        m_ringing = u"c9"_s;
        auto bridge = makeBridge();
        settle();
        QCOMPARE(m_windows.size(), 1);
        QCOMPARE(m_windows.first()->received, QStringList{u"state"_s});
        m_calls.insert(u"c9"_s, makeCall(u"c9"_s, u"cancelled"_s)); // another device ended it
        bridge->sync();
        settle();
        QCOMPARE(m_windows.first()->received.last(), u"closed"_s);
        bridge->dispose();
    }

    // ---- sends, retries, abandoning

    void unansweredWindowIsReplaced()
    {
        // With no handler behind the window, each "state" fails. The test follows the bridge
        // through its retries until it gives the window up.
        m_windowsAnswer = false;
        m_active = activeState();
        auto bridge = makeBridge();
        // Settling comes first so that the failed send has set its timer before the clock moves;
        // the other way round, the advance would pass unnoticed. Thirty rounds are more than the
        // bridge needs to give up.
        for (int i = 0; i < 30; ++i) {
            settle();
            m_clock.advance(CallWindowBridge::kStateRetryMs);
        }
        settle();
        // Retries go to the same window, and giving it up does not by itself open another.
        QCOMPARE(m_windows.size(), 1);
        // A window becomes visible only after it has accepted a "state", so one that never answers
        // is never seen.
        QVERIFY(m_shown.isEmpty());
        QCOMPARE(m_destroyed, QList<qint64>{m_windows.first()->id});
        QVERIFY(!bridge->windowId());
        QVERIFY(!WindowRegistry::instance().window(m_windows.first()->id)); // torn down

        // The next change creates a new window, which answers and is shown.
        m_windowsAnswer = true;
        m_active = m_active->copyWith({.micMuted = true});
        bridge->sync();
        settle();
        QCOMPARE(m_windows.size(), 2);
        QCOMPARE(m_shown, QList<qint64>{m_windows.last()->id});
        bridge->dispose();
    }

    void failedStatesRetryEvery400ms()
    {
        m_active = activeState();
        m_windowsAnswer = true;
        auto bridge = std::make_unique<CallWindowBridge>(Ref(), host(), sources(), actions());
        bridge->attach();
        settle();
        FakeWindow &w = *m_windows.first();
        // The window has been shown and has accepted one state already, so this covers failures
        // later in its life, unlike the test above.
        w.failState = true;
        m_active = m_active->copyWith({.micMuted = true});
        bridge->sync();
        settle();
        // Includes the first accepted state and the attempt that has just failed; the retries are
        // counted from here.
        const int before = w.received.count(u"state"_s);
        m_clock.advance(399);
        settle();
        QCOMPARE(w.received.count(u"state"_s), before);
        m_clock.advance(1);
        settle();
        QCOMPARE(w.received.count(u"state"_s), before + 1);
        w.failState = false;
        // The second retry, 800 ms after the failed attempt, is accepted, so the window is kept.
        m_clock.advance(400);
        settle();
        QCOMPARE(w.received.count(u"state"_s), before + 2);
        QVERIFY(m_destroyed.isEmpty());
        bridge->dispose();
        QCOMPARE(m_hidden, QList<qint64>{w.id}); // disposing hides the window
        // Changes after that create no window (the program is ending).
        m_active = m_active->copyWith({.micMuted = false});
        bridge->sync();
        settle();
        QCOMPARE(m_windows.size(), 1);
    }

    // ---- the window's methods

    void dispatch_data()
    {
        QTest::addColumn<QString>("method");
        QTest::addColumn<QJsonValue>("argument");
        QTest::addColumn<QStringList>("expected");
        // Uids are accepted as a number or as text; text that is no number leads to no action.
        QTest::newRow("joined int") << u"mediaUserJoined"_s << QJsonValue(42) << QStringList{u"userJoined 42"_s};
        QTest::newRow("joined text") << u"mediaUserJoined"_s << QJsonValue(u"42"_s) << QStringList{u"userJoined 42"_s};
        QTest::newRow("joined junk") << u"mediaUserJoined"_s << QJsonValue(u"x"_s) << QStringList{};
        // A missing "left" counts as true, and the uid 5.8 is cut to 5. The next row gives false
        // explicitly, meaning the user was dropped.
        QTest::newRow("offline no left") << u"mediaUserOffline"_s << QJsonValue(u"{\"uid\":5.8}"_s) << QStringList{u"userOffline 5 1"_s};
        QTest::newRow("offline dropped") << u"mediaUserOffline"_s << QJsonValue(u"{\"uid\":5,\"left\":false}"_s)
                                         << QStringList{u"userOffline 5 0"_s};
        // Here a missing flag counts as false, the opposite of "left" above.
        QTest::newRow("video no muted") << u"mediaVideoMuted"_s << QJsonValue(u"{\"uid\":3}"_s) << QStringList{u"videoMuted 3 0"_s};
        QTest::newRow("speaking") << u"mediaSpeaking"_s << QJsonValue(u"{\"local\":true,\"remotes\":[4,2,4]}"_s)
                                  << QStringList{u"speaking 1 {2, 4}"_s};
        QTest::newRow("speaking empty") << u"mediaSpeaking"_s << QJsonValue(u"{}"_s) << QStringList{u"speaking 0 {}"_s};
        // Without a flag for the kind of source, the id is not taken for a window, hence the 0.
        QTest::newRow("share") << u"startScreenShare"_s << QJsonValue(u"{\"sourceId\":12}"_s) << QStringList{u"startScreenShare 0 12"_s};
        QTest::newRow("hang up") << u"hangUp"_s << QJsonValue() << QStringList{u"hangUp"_s};
        QTest::newRow("stop share") << u"stopScreenShare"_s << QJsonValue() << QStringList{u"stopScreenShare"_s};
        QTest::newRow("output") << u"setAudioOutput"_s << QJsonValue(u"spk"_s) << QStringList{u"setAudioOutput spk"_s};
        QTest::newRow("output junk") << u"setAudioOutput"_s << QJsonValue(3) << QStringList{};
        QTest::newRow("accept") << u"accept"_s << QJsonValue(u"c1"_s) << QStringList{u"accept c1"_s};
        QTest::newRow("accept gone") << u"accept"_s << QJsonValue(u"gone"_s) << QStringList{};
        // Both happen, in this order: the call is declined, then its ringing is cleared.
        QTest::newRow("decline") << u"decline"_s << QJsonValue(u"c1"_s) << QStringList{u"decline c1"_s, u"clearRinging c1"_s};
        // A call that can no longer be read cannot be declined, but the ringing must still stop.
        // Accepting such a call, two rows up, does nothing.
        QTest::newRow("decline gone") << u"decline"_s << QJsonValue(u"gone"_s) << QStringList{u"clearRinging gone"_s};
        QTest::newRow("dismiss") << u"dismissEnded"_s << QJsonValue() << QStringList{u"dismissEnded"_s};
        QTest::newRow("token") << u"mediaTokenExpire"_s << QJsonValue() << QStringList{u"tokenExpire"_s};
        QTest::newRow("log") << u"log"_s << QJsonValue(u"line"_s) << QStringList{u"log line"_s};
        QTest::newRow("log empty") << u"log"_s << QJsonValue() << QStringList{u"log "_s};
        QTest::newRow("unknown") << u"bogus"_s << QJsonValue(1) << QStringList{};
    }
    // Each row gets a fresh bridge that is not attached, so the recorded actions come from this
    // one call. Only "c1" can be fetched, which separates the rows for "c1" from those for "gone".
    void dispatch()
    {
        QFETCH(QString, method);
        QFETCH(QJsonValue, argument);
        QFETCH(QStringList, expected);
        m_calls.insert(u"c1"_s, makeCall(u"c1"_s));
        CallWindowBridge bridge(Ref(), host(), sources(), actions());
        const auto answer = awaitTask(bridge.handleAction(WindowCall{1, method, argument}));
        // Holds for the unknown method and the unusable arguments too: the window gets an empty
        // success, not an error.
        QVERIFY(answer && answer->ok());
        QVERIFY(answer->value().isNull() || answer->value().isUndefined());
        QCOMPARE(m_actions, expected);
    }

    void listAudioOutputsAnswer()
    {
        CallWindowBridge bridge(Ref(), host(), sources(), actions());
        const auto answer = awaitTask(bridge.handleAction(WindowCall{1, u"listAudioOutputs"_s, {}}));
        QVERIFY(answer && answer->ok());
        // The answer is JSON as text, not an object, and an absent current device is written as
        // null.
        QCOMPARE(answer->value().toString(), u"{\"devices\":[],\"currentId\":null}"_s);
    }

    void readyResends()
    {
        // Without a snapshot: "closed".
        auto bridge = makeBridge();
        // The bridge has no window yet, so the "closed" below goes to the window that asked, found
        // by the id in its call.
        const qint64 id = WindowRegistry::instance().createWindow(QJsonObject{{u"type"_s, u"call_window"_s}});
        m_windows.append(std::make_shared<FakeWindow>(id));
        (void)awaitTask(bridge->handleAction(WindowCall{id, u"ready"_s, {}}));
        settle();
        QCOMPARE(m_windows.last()->received, QStringList{u"closed"_s});

        // With one: the last snapshot, then the last speaking list.
        m_active = activeState().copyWith({.localSpeaking = true});
        bridge->sync();
        settle();
        FakeWindow &w = *m_windows.last(); // the bridge's own window
        // The window has already received its first messages from sync(); clearing them leaves
        // only what "ready" brings.
        w.received.clear();
        (void)awaitTask(bridge->handleAction(WindowCall{w.id, u"ready"_s, {}}));
        settle();
        // The exact order matters: the window has the call before it hears who is speaking in it.
        QCOMPARE(w.received, (QStringList{u"state"_s, u"speaking:[0]"_s}));
        bridge->dispose();
    }
};

// No GUI application is needed, as the windows are entries in the registry; the core application
// supplies the event loop that settle() turns.
QTEST_GUILESS_MAIN(TestCallWindowBridge)
#include "tst_call_window_bridge.moc"
