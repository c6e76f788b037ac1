// The call records as the backend's rows give them, and the live call state's copies.
#include "features/calls/models/call.h"
#include "features/calls/models/call_participant.h"
#include "features/calls/models/call_state.h"
#include "utils/clock.h"

#include <QtTest>

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {
// Rows of backend JSON go through Call::fromJson and CallParticipant::fromJson, and the getters
// are compared with what each table row expects. row() supplies a complete call, so a case states
// just the keys it patches or drops. Each _data slot fills the table for the slot of the same
// name, which Qt Test runs once per table row. The last two tests start from parsed calls and
// check that copyWith changes what it is given and keeps the rest.
QJsonObject row(const QJsonObject &patch = {}, const QStringList &drop = {})
{
    QJsonObject o{{u"id"_s, u"c1"_s},
                  {u"group_id"_s, u"g1"_s},
                  {u"caller_id"_s, u"u1"_s},
                  {u"channel_name"_s, u"kv-c1"_s},
                  {u"call_type"_s, u"video"_s},
                  {u"status"_s, u"active"_s},
                  {u"started_at"_s, u"2025-03-05T08:00:00Z"_s},
                  {u"created_at"_s, u"2025-03-05T07:59:00Z"_s}};
    // insert() replaces the value under an existing key. A patch of QJsonValue() therefore leaves
    // the key present but null, which is a different case from a dropped key.
    for (auto it = patch.begin(); it != patch.end(); ++it)
        o.insert(it.key(), it.value());
    // Removal runs after the patch, so a key named in both ends up absent.
    for (const QString &k : drop)
        o.remove(k);
    return o;
}
} // namespace

class TestCallRecords : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void callRows_data()
    {
        QTest::addColumn<QJsonObject>("row");
        QTest::addColumn<bool>("parses");
        QTest::addColumn<QString>("callType");
        QTest::addColumn<QString>("status");
        QTest::addColumn<bool>("over");
        QTest::addColumn<bool>("hasStart");
        QTest::newRow("full row") << row() << true << u"video"_s << u"active"_s << false << true;
        QTest::newRow("call_type null → voice") << row({{u"call_type"_s, QJsonValue()}}) << true << u"voice"_s << u"active"_s << false << true;
        QTest::newRow("status null → ringing") << row({{u"status"_s, QJsonValue()}}) << true << u"video"_s << u"ringing"_s << false << true;
        // The status is kept as sent and compared with its case: "Ended" comes back unchanged and
        // does not count as over.
        QTest::newRow("Ended is not over") << row({{u"status"_s, u"Ended"_s}}) << true << u"video"_s << u"Ended"_s << false << true;
        QTest::newRow("cancelled is over") << row({{u"status"_s, u"cancelled"_s}}) << true << u"video"_s << u"cancelled"_s << true << true;
        // An unreadable start time does not fail the row; the call parses with an empty
        // startedAt().
        QTest::newRow("started_at garbage → none") << row({{u"started_at"_s, u"garbage"_s}}) << true << u"video"_s << u"active"_s << false << false;
        QTest::newRow("no id") << row({}, {u"id"_s}) << false << QString() << QString() << false << false;
        // The number 7 is not turned into the text "7"; a required id of the wrong type fails the
        // whole row.
        QTest::newRow("numeric group_id") << row({{u"group_id"_s, 7}}) << false << QString() << QString() << false << false;
        QTest::newRow("null caller_id") << row({{u"caller_id"_s, QJsonValue()}}) << false << QString() << QString() << false << false;
    }
    void callRows()
    {
        QFETCH(QJsonObject, row);
        QFETCH(bool, parses);
        const Result<Call> call = Call::fromJson(row);
        QCOMPARE(call.ok(), parses);
        // A failed result has no call to read, so the remaining columns of the failing rows are
        // placeholders that are never fetched.
        if (!parses)
            return;
        QFETCH(QString, callType);
        QFETCH(QString, status);
        QFETCH(bool, over);
        QFETCH(bool, hasStart);
        QCOMPARE(call.value().callType(), callType);
        QCOMPARE(call.value().status(), status);
        QCOMPARE(call.value().isOver(), over);
        QCOMPARE(call.value().startedAt().has_value(), hasStart);
        // Both sides are compared in UTC, so the machine's time zone cannot change the outcome.
        if (hasStart)
            QCOMPARE(call.value().startedAt()->toUTC(), QDateTime(QDate(2025, 3, 5), QTime(8, 0), Qt::UTC));
    }

    void missingCreatedAtIsNow()
    {
        FakeClock fake(QDateTime(QDate(2025, 1, 31), QTime(7, 5, 9), Qt::UTC));
        setClock(&fake);
        // Declared after the fake, the guard runs before the fake is destroyed, also when a failed
        // check returns early, so the global clock never points at a dead object.
        auto restore = qScopeGuard([] { setClock(nullptr); });
        const Result<Call> call = Call::fromJson(row({}, {u"created_at"_s}));
        QVERIFY(call.ok());
        // The fake time is not advanced in this test, so the time taken while parsing equals this
        // later reading exactly.
        QCOMPARE(call.value().createdAt().toUTC(), fake.now());
    }

    void participantRows_data()
    {
        QTest::addColumn<QJsonObject>("row");
        QTest::addColumn<bool>("parses");
        QTest::addColumn<QString>("status");
        QTest::addColumn<qint64>("uid"); // -1: none
        // The uid 3.9 shows that the fraction is cut off: rounding would give 4, while the rows
        // below expect 3.
        const QJsonObject base{{u"call_id"_s, u"c1"_s}, {u"user_id"_s, u"u2"_s}, {u"status"_s, u"joined"_s}, {u"agora_uid"_s, 3.9}};
        QJsonObject noStatus = base;
        noStatus.remove(u"status"_s);
        QJsonObject nullUid = base;
        // The key stays with a null value here, unlike the two removals around it.
        nullUid.insert(u"agora_uid"_s, QJsonValue());
        QJsonObject noCall = base;
        noCall.remove(u"call_id"_s);
        QTest::newRow("agora_uid 3.9 → 3") << base << true << u"joined"_s << qint64(3);
        QTest::newRow("no status → ringing") << noStatus << true << u"ringing"_s << qint64(3);
        QTest::newRow("agora_uid null") << nullUid << true << u"joined"_s << qint64(-1);
        QTest::newRow("no call_id") << noCall << false << QString() << qint64(-1);
    }
    void participantRows()
    {
        QFETCH(QJsonObject, row);
        QFETCH(bool, parses);
        const Result<CallParticipant> p = CallParticipant::fromJson(row);
        QCOMPARE(p.ok(), parses);
        if (!parses)
            return;
        QFETCH(QString, status);
        QFETCH(qint64, uid);
        QCOMPARE(p.value().status(), status);
        // An absent uid becomes -1 to match the table's marker for none.
        QCOMPARE(p.value().agoraUid().value_or(-1), uid);
    }

    void copyWithKeepsWhatIsNotGiven()
    {
        // The row starts as ringing so that the change to active made by accepted() is visible;
        // the default row is already active.
        CallState s = CallState::accepted(Call::fromJson(row({{u"status"_s, u"ringing"_s}})).value());
        QCOMPARE(s.call.status(), u"active"_s);
        QVERIFY(s.cameraOn && s.speakerOn);
        QCOMPARE(s.phase, u"connecting"_s);
        CallState::Patch share;
        share.screenSharing = true;
        share.screenSourceId = 42;
        share.remoteUids = QList<qint64>{7};
        // The second patch is applied to this result. The sharing fields checked below can then
        // come only from the state itself, since the camera patch does not set them.
        s = s.copyWith(share);
        CallState::Patch cameraOff;
        cameraOff.cameraOn = false;
        const CallState after = s.copyWith(cameraOff);
        QVERIFY(!after.cameraOn);
        QVERIFY(after.screenSharing);
        QCOMPARE(after.screenSourceId, 42);
        QCOMPARE(after.remoteUids, QList<qint64>{7});
        QVERIFY(after.speakerOn);
        QVERIFY(after.anyScreenSharing());
        // The screen is still shared and uid 7 is still listed, yet neither counts as video once
        // the camera is off.
        QVERIFY(!after.anyVideoOn());
    }

    void callCopyWithChangesOnlyStatusAndStart()
    {
        const Call c = Call::fromJson(row()).value();
        const Call ended = c.copyWith(u"ended"_s);
        QCOMPARE(ended.status(), u"ended"_s);
        QCOMPARE(ended.startedAt(), c.startedAt());
        // nullopt as the first argument keeps the status, while an empty optional passed as the
        // second clears the start. Leaving the second out, as in the call above, keeps the start.
        const Call noStart = c.copyWith(std::nullopt, std::optional<QDateTime>());
        QCOMPARE(noStart.status(), c.status());
        QVERIFY(!noStart.startedAt());
    }
};

// A guiless main creates a QCoreApplication, so the test runs without a display.
QTEST_GUILESS_MAIN(TestCallRecords)
#include "tst_call_records.moc"
