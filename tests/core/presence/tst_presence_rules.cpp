// The rules of the presence state, the merge of fetched last-seen rows and the notification texts.

#include "test_env.h"

#include "providers/before_quit_hooks.h"
#include "providers/presence.h"
#include "services/push/notification_text.h"
#include "utils/async.h"
#include "utils/clock.h"
#include "utils/log.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace kv;

namespace {

// A local time on one fixed day. The fake clock is set in UTC, so callers convert with toUTC();
// comparing two QDateTime values compares the moments, not the zones.
QDateTime at(int h, int m, int s, int ms = 0)
{
    return QDateTime(QDate(2025, 3, 5), QTime(h, m, s, ms), Qt::LocalTime);
}

using Stamps = QHash<QString, QDateTime>;

// Text that is not a JSON object gives an empty object rather than an error, so a typing mistake
// here shows up only in the checks that use it.
QJsonObject obj(const char *json)
{
    return QJsonDocument::fromJson(QByteArray(json)).object();
}

} // namespace

// One fake clock serves the whole class and is not reset between cases, so a case that depends on
// the current time must set it first.
class TestPresenceRules : public QObject
{
    Q_OBJECT

    FakeClock m_clock;

private Q_SLOTS:
    void initTestCase()
    {
        kv::test::initTestEnvironment();
        setClock(&m_clock);
    }
    void cleanupTestCase() { setClock(nullptr); }

    // Someone is online when on the channel, or when their last-seen time is less than 120 s old
    // and later than the moment they were seen leaving. Seen at 9:59:30, they are online at
    // 10:01:29.999 and offline at 10:01:30. Equal last-seen and leaving times count as offline, so
    // the comparison with the leave is strict.
    void isOnline_data()
    {
        QTest::addColumn<bool>("onChannel");
        QTest::addColumn<QDateTime>("lastSeen");  // invalid: no entry
        QTest::addColumn<QDateTime>("offlineAt"); // invalid: no entry
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<bool>("online");
        const QDateTime none;
        QTest::newRow("on the channel") << true << none << none << at(10, 0, 0) << true;
        QTest::newRow("unknown") << false << none << none << at(10, 0, 0) << false;
        QTest::newRow("row 30 s old") << false << at(9, 59, 30) << none << at(10, 0, 0) << true;
        QTest::newRow("row just under 120 s") << false << at(9, 59, 30) << none << at(10, 1, 29, 999) << true;
        QTest::newRow("row 120 s old") << false << at(9, 59, 30) << none << at(10, 1, 30) << false;
        QTest::newRow("seen leaving just now") << false << at(10, 0, 0) << at(10, 0, 0) << at(10, 0, 0) << false;
        QTest::newRow("row older than the leave") << false << at(9, 59, 50) << at(10, 0, 0) << at(10, 0, 5) << false;
        QTest::newRow("seen again after leaving") << false << at(10, 0, 5) << at(10, 0, 0) << at(10, 0, 10) << true;
    }
    void isOnline()
    {
        QFETCH(bool, onChannel);
        QFETCH(QDateTime, lastSeen);
        QFETCH(QDateTime, offlineAt);
        QFETCH(QDateTime, now);
        QFETCH(bool, online);
        const QString a = QStringLiteral("a");
        PresenceState s;
        if (onChannel)
            s.onlineIds.insert(a);
        // An invalid time leaves the entry out altogether, so those rows test a missing key and
        // not a stored invalid date.
        if (lastSeen.isValid())
            s.lastSeen.insert(a, lastSeen);
        if (offlineAt.isValid())
            s.offlineAt.insert(a, offlineAt);
        m_clock.setNow(now.toUTC());
        QCOMPARE(s.isOnline(a), online);
    }

    // An id on the channel is seen "now", so the clock's 10:00 wins over the stored 9:00. Off the
    // channel the stored time counts, and an unknown id has none.
    void lastSeenOf()
    {
        m_clock.setNow(at(10, 0, 0).toUTC());
        PresenceState s;
        s.onlineIds.insert(QStringLiteral("on"));
        s.lastSeen.insert(QStringLiteral("on"), at(9, 0, 0));
        s.lastSeen.insert(QStringLiteral("off"), at(9, 30, 0));
        QCOMPARE(s.lastSeenOf(QStringLiteral("on")), std::optional<QDateTime>(at(10, 0, 0)));
        QCOMPARE(s.lastSeenOf(QStringLiteral("off")), std::optional<QDateTime>(at(9, 30, 0)));
        QCOMPARE(s.lastSeenOf(QStringLiteral("nobody")), std::optional<QDateTime>());
    }

    // When the 120 s rule alone next turns someone offline: the moment the online flags must be
    // computed again although nothing on the channel changed.
    void nextOnlineExpiry()
    {
        const QDateTime now = at(10, 0, 0);
        PresenceState s;
        QCOMPARE(s.nextOnlineExpiry(now), std::optional<QDateTime>());
        s.onlineIds.insert(QStringLiteral("on-channel"));
        s.lastSeen.insert(QStringLiteral("on-channel"), at(9, 59, 0));
        s.lastSeen.insert(QStringLiteral("long-gone"), at(9, 50, 0));
        s.lastSeen.insert(QStringLiteral("seen-leaving"), at(9, 59, 40));
        s.offlineAt.insert(QStringLiteral("seen-leaving"), at(9, 59, 40));
        // None of the three can expire later: the first is held online by the channel, the second
        // ran out at 9:52:00, and the third was last seen no later than it left.
        QCOMPARE(s.nextOnlineExpiry(now), std::optional<QDateTime>());
        s.lastSeen.insert(QStringLiteral("later"), at(9, 59, 50));
        s.lastSeen.insert(QStringLiteral("sooner"), at(9, 59, 30));
        // 9:59:30 plus 120 s is 10:01:30, ahead of 10:01:50 for the other entry.
        QCOMPARE(s.nextOnlineExpiry(now), std::optional<QDateTime>(at(10, 1, 30)));
        m_clock.setNow(at(10, 1, 30).toUTC());
        QVERIFY(!s.isOnline(QStringLiteral("sooner")));
        QVERIFY(s.isOnline(QStringLiteral("later")));
        // The answer lies strictly after the given time: the entry that runs out at this very
        // moment is already offline and is passed over.
        QCOMPARE(s.nextOnlineExpiry(at(10, 1, 30)), std::optional<QDateTime>(at(10, 1, 50)));
    }

    // The before-quit hooks run together; the wait for them ends when all are done, and after at
    // most the given time on the process clock when one never finishes.
    void beforeQuitHooksRunTogetherWithABoundedWait()
    {
        m_clock.setNow(at(10, 0, 0).toUTC());
        int done = 0;
        // This hook finishes only after another turn of the event loop, so run() has to keep
        // events going while it waits.
        const quint64 quick = BeforeQuitHooks::add([&done]() -> QCoro::Task<> {
            co_await nextEventLoopTurn();
            ++done;
        });
        QVERIFY(BeforeQuitHooks::run(BeforeQuitHooks::kQuitWaitMs));
        QCOMPARE(done, 1);
        QCOMPARE(m_clock.now(), at(10, 0, 0).toUTC()); // no waiting beyond the hooks

        // Nothing ever resolves this result, so its hook can end the wait only through the time
        // limit.
        const PendingResult<bool> never;
        const quint64 stuck = BeforeQuitHooks::add([never]() -> QCoro::Task<> { co_await never.wait(); });
        // While the runner waits, time moves: 999 ms later it still waits, 1 ms more and it gives up.
        bool waitedPast999 = false;
        // The timers fire inside the wait of run(), each step in its own turn so that the runner
        // can react between them. The last jump would free a runner that missed its limit, but the
        // clock would then read 10:01:01 and the check below would fail.
        QTimer::singleShot(0, [&] {
            m_clock.advance(999);
            QTimer::singleShot(0, [&] {
                waitedPast999 = true;
                m_clock.advance(1);
                QTimer::singleShot(0, [&] { m_clock.advance(60000); });
            });
        });
        QVERIFY(!BeforeQuitHooks::run(BeforeQuitHooks::kQuitWaitMs));
        QVERIFY(waitedPast999);
        QCOMPARE(m_clock.now(), at(10, 0, 1).toUTC());
        // The quick hook ran in the second round as well: running the hooks does not remove them,
        // and one that hangs does not keep the others from finishing.
        QCOMPARE(done, 2);
        // The list of hooks is global and this one refers to a local variable, so both are taken
        // out before the case returns.
        BeforeQuitHooks::remove(quick);
        BeforeQuitHooks::remove(stuck);
        QVERIFY(BeforeQuitHooks::all().isEmpty());
    }

    void fetchedRowsNeverReplaceLaterEntries()
    {
        const Stamps known{{QStringLiteral("left"), at(10, 0, 0)}, {QStringLiteral("old"), at(9, 0, 0)}};
        QJsonObject left = obj("{\"id\": \"left\"}");
        // Built from the same local times as the known entry, so this row is 10 s older than it in
        // any time zone.
        left.insert(QStringLiteral("last_seen_at"), at(9, 59, 50).toUTC().toString(Qt::ISODateWithMs));
        const QJsonArray rows{
            left,
            obj(R"({"id": "old", "last_seen_at": "2025-03-05T09:30:00.123456+00:00"})"),
            obj(R"({"id": "new", "last_seen_at": "2025-03-05T08:00:00Z"})"),
            obj(R"({"id": "never", "last_seen_at": null})"),
            obj(R"({"id": "garbled", "last_seen_at": "yesterday"})"),
            obj(R"({"last_seen_at": "2025-03-05T08:00:00Z"})"),
        };
        const Stamps merged = mergeLastSeenRows(known, rows);
        QCOMPARE(merged.value(QStringLiteral("left")), at(10, 0, 0));
        // The microseconds of the row are cut to 123 ms, the finest step a QDateTime holds.
        QCOMPARE(merged.value(QStringLiteral("old")),
                 QDateTime(QDate(2025, 3, 5), QTime(9, 30, 0, 123), Qt::UTC).toLocalTime());
        QCOMPARE(merged.value(QStringLiteral("new")), QDateTime(QDate(2025, 3, 5), QTime(8, 0), Qt::UTC));
        // Of the six rows, those with a null time, an unreadable time or no id add nothing, which
        // leaves "left", "old" and "new".
        QCOMPARE(merged.size(), 3);
    }

    void presentIdsFromThePresenceState()
    {
        // A member tracking under their own key with someone else's id in the payload shows themself,
        // never the one named; the disagreement is logged.
        QHash<QString, QList<QJsonObject>> presence;
        // The first entry names another id and causes the one log line; the second agrees with the
        // key. "k2" has no user id and counts under its key without a log line, while "k3" has no
        // entries and is not present.
        presence.insert(QStringLiteral("member"), {obj(R"({"user_id": "admin"})"), obj(R"({"user_id": "member"})")});
        presence.insert(QStringLiteral("u2"), {obj(R"({"user_id": "u2", "platform": "linux"})")});
        presence.insert(QStringLiteral("k2"), {obj(R"({"platform": "linux"})")});
        presence.insert(QStringLiteral("k3"), {});
        QStringList lines;
        setLogSink([&lines](const QString &line) { lines.append(line); });
        const QSet<QString> ids = presentUserIds(presence);
        // The sink refers to a local list. It is removed before the checks because a failing
        // QCOMPARE returns from the function at once.
        setLogSink(nullptr);
        QCOMPARE(ids, (QSet<QString>{QStringLiteral("member"), QStringLiteral("u2"), QStringLiteral("k2")}));
        QCOMPARE(lines.size(), 1);
        QVERIFY2(lines.first().startsWith(u"[presence] ") && lines.first().contains(u"member"), qPrintable(lines.first()));
        QCOMPARE(presencePayload(QStringLiteral("u"), QStringLiteral("d")),
                 obj(R"({"user_id": "u", "device_id": "d", "platform": "linux"})"));
    }

    // Up to 150 UTF-16 units stay whole; longer text is cut to at most 147 units plus an ellipsis.
    // A cut that would split a visible character moves back to its start. With 146 letters and an
    // emoji in units 147 and 148, the cut falls inside the pair and 146 letters remain.
    void previewIsCutWholeCharacters_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("preview");
        const QString a146(146, QLatin1Char('a'));
        const QString emoji = QString::fromUtf8("\xF0\x9F\x98\x80"); // U+1F600, two UTF-16 units
        const QString family = QString::fromUtf8("\xF0\x9F\x91\xA8\xE2\x80\x8D\xF0\x9F\x91\xA9"); // man ZWJ woman
        const QString ellipsis(QChar(0x2026));
        QTest::newRow("150 kept") << QString(150, QLatin1Char('x')) << QString(150, QLatin1Char('x'));
        QTest::newRow("151 cut to 147") << QString(151, QLatin1Char('x')) << QString(147, QLatin1Char('x')) + ellipsis;
        QTest::newRow("surrogate pair at the cut") << a146 + emoji + QString(10, QLatin1Char('b')) << a146 + ellipsis;
        QTest::newRow("combining mark at the cut")
            << a146 + QStringLiteral("e\u0301") + QString(10, QLatin1Char('b')) << a146 + ellipsis;
        // The sequence takes five units after 145 letters. A cut at 147 would leave the man alone,
        // so the whole sequence goes.
        QTest::newRow("emoji sequence at the cut")
            << QString(145, QLatin1Char('a')) + family + QString(10, QLatin1Char('b'))
            << QString(145, QLatin1Char('a')) + ellipsis;
        // Here the pair fills units 146 and 147, ends exactly at the cut and is kept.
        QTest::newRow("pair ending at the cut") << QString(145, QLatin1Char('a')) + emoji + QString(10, QLatin1Char('b'))
                                                << QString(145, QLatin1Char('a')) + emoji + ellipsis;
    }
    void previewIsCutWholeCharacters()
    {
        QFETCH(QString, text);
        QFETCH(QString, preview);
        QCOMPARE(notificationPreview(text), preview);
    }

    // The ampersands of the replacements must not be escaped again: "<" has to give "&lt;" and not
    // "&amp;lt;".
    void markupEscaping()
    {
        QCOMPARE(escapeNotificationMarkup(QStringLiteral("<b>A & B</b> \"x\" 'y'")),
                 QStringLiteral("&lt;b&gt;A &amp; B&lt;/b&gt; &quot;x&quot; &#39;y&#39;"));
    }
};

// No display is needed, but the application object is: the hooks and single-shot timers run on its
// event loop.
QTEST_GUILESS_MAIN(TestPresenceRules)
#include "tst_presence_rules.moc"
