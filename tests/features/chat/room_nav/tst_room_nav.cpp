// The room's navigation without a backend: the in-chat search's debounce, sequence and status with a
// stand-in for the server's search on a fake clock, the row tints over a message list, the highlight's
// timers and the jump button, and the pinned banner's preview and count.
#include "features/chat/models/message.h"
#include "features/chat/providers/messages_notifier.h"
#include "features/chat/room_nav/in_chat_search.h"
#include "features/chat/room_nav/pinned_banner.h"
#include "features/chat/room_nav/room_navigator.h"
#include "utils/async.h"
#include "utils/clock.h"

#include <QJsonObject>
#include <QtTest>

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

// Goes through Message::fromJson, so a test message is read the way a JSON row is. The result is
// dereferenced at once: the fields set here have to be ones fromJson accepts. With the default
// minute every message carries the same time, 08:00 UTC, so the tests' order comes from list
// position and not from created_at.
Message msg(const QString &id, const QString &content, const QString &type = u"text"_s, bool recalled = false,
            bool pinned = false, int minute = 0)
{
    return *Message::fromJson(QJsonObject{
        {u"id"_s, id},
        {u"group_id"_s, u"g"_s},
        {u"sender_id"_s, u"u1"_s},
        {u"content"_s, content},
        {u"content_type"_s, type},
        {u"recalled"_s, recalled},
        {u"pinned"_s, pinned},
        {u"created_at"_s, QDateTime(QDate(2025, 3, 5), QTime(8, minute), Qt::UTC).toString(Qt::ISODateWithMs)},
    });
}

// Ids run from r0 and match the index, so r2 is the third result and shows as position 3. With n =
// 0 the list is empty, which stands for a search that found nothing.
QList<Message> results(int n)
{
    QList<Message> out;
    for (int i = 0; i < n; ++i)
        out << msg(u"r%1"_s.arg(i), u"hit"_s);
    return out;
}

// The server's search, answered by hand: every request waits until the test answers it.
struct FakeServer
{
    struct Call
    {
        QString query;
        PendingResult<Result<QList<Message>>> answer;
    };
    // In the order sent, so calls[1] is the second request. Each call is shared with the coroutine
    // waiting on it: clearing or growing the vector neither frees nor moves an answer still
    // awaited.
    std::vector<std::shared_ptr<Call>> calls;

    InChatSearch::SearchFn fn()
    {
        // Runs at once up to its co_await, so a request is already in calls when the caller gets
        // its task back. The captured pointer is used only before that suspension; afterwards the
        // coroutine needs just its own locals. The two unnamed arguments are ignored, so no test
        // here checks them.
        return [this](QString query, QString, int) -> QCoro::Task<Result<QList<Message>>> {
            auto call = std::make_shared<Call>();
            call->query = query;
            calls.push_back(call);
            auto waiting = call->answer.wait();
            co_return co_await waiting;
        };
    }
};

} // namespace

class TestRoomNav : public QObject
{
    Q_OBJECT

    FakeClock m_clock;
    FakeServer m_server;
    std::unique_ptr<InChatSearch> m_search;

private Q_SLOTS:
    void init()
    {
        setClock(&m_clock);
        // Assigned in place: the function from fn() holds this object's address, and each test
        // starts counting its requests from zero.
        m_server = {};
        // Made after the fake clock is installed and destroyed in cleanup before the clock is
        // taken away, so a search runs on fake time for its whole life.
        m_search = std::make_unique<InChatSearch>();
        m_search->setSearchFunction(m_server.fn());
        m_search->openSearch();
    }

    void cleanup()
    {
        m_search.reset();
        setClock(nullptr);
    }

    void oneCharacterSendsNothingAndShowsNothing()
    {
        // Three characters typed but one once trimmed: the minimum length applies to the trimmed
        // text. The 1000 ms that follow are well past the 300 ms pause, so silence means nothing
        // was scheduled.
        m_search->textEdited(u" a "_s);
        m_clock.advance(1000);
        QVERIFY(m_server.calls.empty());
        QCOMPARE(m_search->query(), QString());
        QCOMPARE(m_search->statusText(), QString());
        QVERIFY(!m_search->spinnerShown());
    }

    void editsWithin300msSendOneRequestAndALateAnswerIsDropped()
    {
        m_search->textEdited(u"ab"_s);
        m_clock.advance(299);
        QVERIFY(m_server.calls.empty());
        QVERIFY(m_search->spinnerShown());
        // Restarts the pause. Typed at 299 ms, it holds the request back until 599 ms, and only
        // the later text is sent. The spinner already shows during the wait.
        m_search->textEdited(u"abc"_s);
        m_clock.advance(299);
        QVERIFY(m_server.calls.empty());
        m_clock.advance(1);
        QCOMPARE(m_server.calls.size(), size_t(1));
        QCOMPARE(m_server.calls[0]->query, u"abc"_s);

        // "ab" went out, then "abc": the answer for "ab" arriving last is dropped.
        m_search->textEdited(u"ab"_s);
        m_clock.advance(300);
        m_search->textEdited(u"abcd"_s);
        m_clock.advance(300);
        QCOMPARE(m_server.calls.size(), size_t(3));
        // The two answers differ in size so the count tells which one was kept: 1 for "abcd", 5
        // for the outdated "ab". calls[0] is never answered. The checks follow with no event loop
        // turn between, so an answer has to take effect inside set().
        m_server.calls[2]->answer.set(results(1));
        m_server.calls[1]->answer.set(results(5));
        QCOMPARE(m_search->resultCount(), 1);
        QCOMPARE(m_search->statusText(), u"1 / 1"_s);
    }

    void statusAndStepButtons_data()
    {
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("status");
        // A full 200 gets the plus sign, 199 does not: the pair fixes the boundary.
        QTest::newRow("at the limit") << 200 << u"1 / 200+"_s;
        QTest::newRow("under it") << 199 << u"1 / 199"_s;
        QTest::newRow("one") << 1 << u"1 / 1"_s;
        QTest::newRow("none") << 0 << u"Không có"_s;
    }

    void statusAndStepButtons()
    {
        QFETCH(int, count);
        QFETCH(QString, status);
        m_search->textEdited(u"hit"_s);
        m_clock.advance(300);
        m_server.calls.back()->answer.set(results(count));
        QCOMPARE(m_search->statusText(), status);
        QVERIFY(!m_search->canNewer());
        QCOMPARE(m_search->canOlder(), count > 1);
        if (count > 1) {
            // From index 0 with 200 results, a step of 205 stops at 199, the oldest. A single
            // result is left out because neither direction is open there.
            m_search->step(count + 5); // kept within the results
            QCOMPARE(m_search->index(), count - 1);
            QVERIFY(!m_search->canOlder());
            QVERIFY(m_search->canNewer());
        }
    }

    void aFailedRequestShowsLoi()
    {
        m_search->textEdited(u"hit"_s);
        m_clock.advance(300);
        m_server.calls.back()->answer.set(Error::other(u"boom"_s));
        QCOMPARE(m_search->statusText(), u"Lỗi"_s);
        QVERIFY(m_search->failed());
        QCOMPARE(m_search->resultCount(), 0);
    }

    void closingDuringARequestLeavesNoResults()
    {
        m_search->textEdited(u"hit"_s);
        m_clock.advance(300);
        // Closed before the answer is given: the late results must neither fill the list nor
        // reopen the search.
        m_search->closeSearch();
        m_server.calls.back()->answer.set(results(3));
        QVERIFY(!m_search->isOpen());
        QCOMPARE(m_search->resultCount(), 0);
        QCOMPARE(m_search->fieldText(), QString());
    }

    void openAtMakesTheFocusedMessageCurrent()
    {
        m_search->openAt(u" hit "_s, u"r2"_s);
        QCOMPARE(m_server.calls.size(), size_t(1)); // at once, without the debounce
        QCOMPARE(m_search->fieldText(), u" hit "_s);
        // Results r0 to r3 come back; r2 sits at index 2, hence "3 / 4" rather than the usual
        // start at 1.
        m_server.calls.back()->answer.set(results(4));
        QCOMPARE(m_search->currentId(), u"r2"_s);
        QCOMPARE(m_search->statusText(), u"3 / 4"_s);
    }

    void tintsFollowTheQueryAndTheCurrentResult()
    {
        MessagesNotifier messages(Ref(), u"g"_s);
        messages.setList({msg(u"m5"_s, u"Xin CHÀO cả nhà"_s), msg(u"m4"_s, u"chào"_s, u"system"_s),
                          msg(u"m3"_s, u"chào"_s, u"text"_s, true), msg(u"m2"_s, u"không liên quan"_s),
                          msg(u"m1"_s, u"chào buổi sáng"_s)});
        m_search->setMessages(&messages);
        // Differs in case from both "CHÀO" and "chào", so the tints also show that matching
        // ignores case.
        m_search->textEdited(u"Chào"_s);
        // Loaded rows are tinted at once, before the answer.
        QCOMPARE(m_search->tintOf(u"m5"_s), InChatSearch::Faint);
        QCOMPARE(m_search->tintOf(u"m1"_s), InChatSearch::Faint);
        QCOMPARE(m_search->tintOf(u"m4"_s), InChatSearch::NoTint); // system
        QCOMPARE(m_search->tintOf(u"m3"_s), InChatSearch::NoTint); // recalled
        QCOMPARE(m_search->tintOf(u"m2"_s), InChatSearch::NoTint);
        m_clock.advance(300);
        QList<Message> found{msg(u"m5"_s, u"Xin CHÀO cả nhà"_s), msg(u"m1"_s, u"chào buổi sáng"_s)};
        // Attached before the answer, since the answer itself makes m5 current and emits the
        // signal.
        QSignalSpy into(m_search.get(), &InChatSearch::bringIntoView);
        m_server.calls.back()->answer.set(found);
        QCOMPARE(m_search->tintOf(u"m5"_s), InChatSearch::Current);
        QCOMPARE(into.size(), 1);
        QCOMPARE(into.at(0).at(0).toString(), u"m5"_s);
        m_search->step(1);
        QCOMPARE(m_search->tintOf(u"m5"_s), InChatSearch::Faint);
        QCOMPARE(m_search->tintOf(u"m1"_s), InChatSearch::Current);
        m_search->closeSearch();
        QCOMPARE(m_search->tintOf(u"m1"_s), InChatSearch::NoTint);
        // The notifier is local to this test while m_search lives on until cleanup, so it is
        // detached first.
        m_search->setMessages(nullptr);
    }

    void highlightFadesAndClearsOnTheFirstHighlightsTimers()
    {
        RoomNavigator nav;
        nav.highlight(u"a"_s); // not loaded: the attempt ends at once and the timers start
        m_clock.advance(1000);
        // Replaces the id but leaves the running timers alone. "b" arrives at 1000 ms, fades at
        // 1800 and is gone at 2500, so it shows for 1500 ms; restarted timers would fade it only
        // at 2800.
        nav.highlight(u"b"_s);
        QCOMPARE(nav.highlightId(), u"b"_s);
        m_clock.advance(799);
        QVERIFY(!nav.highlightFading());
        m_clock.advance(1); // 1800 ms after the first
        QVERIFY(nav.highlightFading());
        QCOMPARE(nav.highlightId(), u"b"_s);
        m_clock.advance(700); // 2500 ms after the first
        QCOMPARE(nav.highlightId(), QString());
        QVERIFY(!nav.highlightFading());
    }

    void jumpButtonBeyond320px_data()
    {
        QTest::addColumn<qreal>("fromNewest");
        QTest::addColumn<bool>("shown");
        QTest::newRow("at 320") << qreal(320) << false;
        QTest::newRow("beyond") << qreal(321) << true;
        QTest::newRow("at the bottom") << qreal(0) << false;
    }

    void jumpButtonBeyond320px()
    {
        QFETCH(qreal, fromNewest);
        QFETCH(bool, shown);
        RoomNavigator nav;
        // The second argument stays the same in every row, so only the distance from the newest
        // message decides.
        nav.onScroll(fromNewest, 5000);
        QCOMPARE(nav.showJumpToLatest(), shown);
    }

    void pinnedBanner_data()
    {
        QTest::addColumn<QList<Message>>("newestFirst");
        QTest::addColumn<QString>("preview");
        QTest::addColumn<int>("count");
        QTest::addColumn<QString>("id");
        QTest::newRow("image") << QList<Message>{msg(u"a"_s, u"x.png"_s, u"image"_s, false, true)}
                               << u"Hình ảnh"_s << 1 << u"a"_s;
        QTest::newRow("empty text") << QList<Message>{msg(u"a"_s, QString(), u"text"_s, false, true)}
                                    << u"(Tin nhắn trống)"_s << 1 << u"a"_s;
        // Three are pinned: a, c and d. The preview skips the recalled a and takes c, the first in
        // newest-first order that can be shown, yet a still counts.
        QTest::newRow("recalled counted, not shown")
            << QList<Message>{msg(u"a"_s, u"gone"_s, u"text"_s, true, true), msg(u"b"_s, u"plain"_s),
                              msg(u"c"_s, u"kept"_s, u"text"_s, false, true), msg(u"d"_s, QString(), u"poll"_s, false, true)}
            << u"kept"_s << 3 << u"c"_s;
        // With nothing left to preview the count drops to 0 as well, which keeps the banner hidden
        // instead of showing it empty.
        QTest::newRow("only recalled") << QList<Message>{msg(u"a"_s, u"gone"_s, u"text"_s, true, true)}
                                       << QString() << 0 << QString();
        QTest::newRow("none") << QList<Message>{msg(u"a"_s, u"plain"_s)} << QString() << 0 << QString();
    }

    void pinnedBanner()
    {
        QFETCH(QList<Message>, newestFirst);
        QFETCH(QString, preview);
        QFETCH(int, count);
        QFETCH(QString, id);
        PinnedBanner banner;
        banner.update(newestFirst);
        QCOMPARE(banner.preview(), preview);
        QCOMPARE(banner.count(), count);
        QCOMPARE(banner.messageId(), id);
        QCOMPARE(banner.shown(), count > 0);
    }
};

// No GUI application is created, so nothing tested here may need a window or a display.
QTEST_GUILESS_MAIN(TestRoomNav)
#include "tst_room_nav.moc"
