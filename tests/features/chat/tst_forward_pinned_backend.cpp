// The forward dialog's and the pinned messages dialog's states against the local backend stand-in:
// targets, copies written one by one in selection order, the final toast; the newest 50 pinned
// messages, unpinning at once and a refused unpin undone.
#include "devbackend_process.h"
#include "features/auth/providers/auth_controller.h"
#include "features/chat/forward/forward_controller.h"
#include "features/chat/pinned/pinned_messages_controller.h"
#include "group_list_fixture.h"
#include "providers/current_user.h"
#include "seed_ids.h"
#include "test_env.h"

#include <QJsonArray>
#include <QtTest>

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

// Holds 10 pinned messages in the seed, a count that the limit test builds on and the last test
// compares directly.
const QString kPinnedGroup = u"b0000000-0000-4000-8000-0000000000d2"_s; // "Tài liệu ghim": ten pinned messages
// Expected to be missing from the forward targets, unlike the project group below, which can be
// picked.
const QString kAdsChannel = u"b0000000-0000-4000-8000-0000000000d1"_s;
const QString kProjectGroup = u"b0000000-0000-4000-8000-000000000008"_s;

} // namespace

// One backend process serves the whole class. Its data is put back before each test, and each test
// signs in again through signIn(), which rebuilds the client side in m_fx. The controllers are
// locals of the tests, so they are gone before cleanup() tears down the container they were
// attached to.
class TestForwardPinnedBackend : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        useAuthAsCurrentUser();
        test::initTestEnvironment();
        QVERIFY(m_backend.start());
    }

    void init()
    {
        // Needed because the tests write for real: without it the 60 pinned rows added in
        // pinnedListsTheNewest50 would still be there when noUnpinWithoutTheRight expects exactly
        // 10.
        QVERIFY(m_backend.resetData());
    }

    void cleanup()
    {
        // The subscription was taken from the fixture's container, so it is closed while that
        // container still exists.
        m_keep.close();
        m_fx.tearDown();
    }

    void targetsLeaveOutTheSourceChannelsAndTopics()
    {
        signIn(u"an.nguyen"_s);
        ForwardController forward;
        forward.attach(m_fx.container.get());
        forward.reset(sourceMessage(), test::seed::kTechGroup);
        // No wait is needed: signIn() has waited for the group list, and the targets are ready as
        // soon as reset() returns.
        QVERIFY(!forward.isLoading());
        QVERIFY(forward.targetCount() > 0);
        // rowOf() gives -1 for a chat that is not offered. The direct chat below must have a row,
        // which shows that the three -1 results do not come from an empty list.
        QCOMPARE(forward.targets()->rowOf(test::seed::kTechGroup), -1);
        QCOMPARE(forward.targets()->rowOf(test::seed::kTopicGroup), -1);
        QCOMPARE(forward.targets()->rowOf(kAdsChannel), -1);
        QVERIFY(forward.targets()->rowOf(test::seed::kDmAnBinh) >= 0);
        forward.setQuery(u"ban giam"_s);
        QCOMPARE(forward.targetCount(), 1);
        forward.setQuery(u"Phòng kỹ"_s); // the source chat, whatever the query
        QCOMPARE(forward.targetCount(), 0);
    }

    void copiesGoOneByOneInSelectionOrder()
    {
        signIn(u"an.nguyen"_s);
        ForwardController forward;
        forward.attach(m_fx.container.get());
        QStringList written;
        // The writer stands in for the step that stores one copy. It notes the target before
        // deciding the outcome, so a failed target is recorded too, and hands the others to the
        // real insertCopy() so that their rows can be read back from the backend.
        forward.setWriter([&written](QJsonObject row) -> QCoro::Task<std::optional<QJsonObject>> {
            written << row.value(u"group_id"_s).toString();
            const QString groupId = row.value(u"group_id"_s).toString();
            if (groupId == kProjectGroup)
                co_return std::nullopt; // this one fails
            // The row is moved away here, so the group id has to be read from it before this line.
            auto insert = ForwardController::insertCopy(std::move(row));
            co_return co_await std::move(insert);
        });
        forward.reset(sourceMessage(), test::seed::kTechGroup);
        forward.toggle(test::seed::kDmAnBinh);
        // The target that fails is put in the middle on purpose: the board group after it is
        // written only if the loop goes on past a failure.
        forward.toggle(kProjectGroup);
        forward.toggle(test::seed::kBoardGroup);
        QCOMPARE(forward.buttonText(), u"Chuyển tiếp (3)"_s);
        QSignalSpy finished(&forward, &ForwardController::finished);
        forward.forward();
        // forward() returns while the copies are still being written; the result arrives later
        // through the event loop, hence the polling on the spy below.
        QVERIFY(forward.isSending());
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
        // Three targets were picked and one was refused, so the text says 2/3. When all succeed
        // the fraction is left out, as the rows of toasts_data show.
        QCOMPARE(finished.at(0).at(0).toString(), u"Đã chuyển tiếp tới 2/3 cuộc trò chuyện"_s);
        QCOMPARE(written, (QStringList{test::seed::kDmAnBinh, kProjectGroup, test::seed::kBoardGroup}));

        // The stored copies carry the flag and nothing of the source's reply; the group list has them.
        QJsonValue rows;
        // The content filter is the URL-encoded text of sourceMessage(). call() returns the HTTP
        // status and puts the parsed body in rows.
        QCOMPARE(m_backend.call("GET", u"/rest/v1/messages?select=content,metadata,reply_to,sender_id&group_id=eq."_s
                                           + test::seed::kDmAnBinh + u"&content=eq.Chuy%E1%BB%83n%20ti%E1%BA%BFp%20n%C3%A0y"_s,
                                m_token, QJsonValue::Undefined, &rows),
                 200);
        // One row means the copy was stored exactly once and that no other message in this chat
        // has the same text.
        QCOMPARE(rows.toArray().size(), 1);
        const QJsonObject row = rows.toArray().first().toObject();
        // The whole object is compared, so the source's reply_comment key must be gone and not
        // merely joined by the new flag.
        QCOMPARE(row.value(u"metadata"_s).toObject(), QJsonObject({{u"forwarded"_s, true}}));
        QVERIFY(row.value(u"reply_to"_s).isNull());
        // The source message was sent by kCuongId; the copy belongs to the person who forwards it.
        QCOMPARE(row.value(u"sender_id"_s).toString(), test::seed::kAdminId);
        QCOMPARE(m_fx.entry(test::seed::kBoardGroup)->lastMessageContent().value_or(QString()), u"Chuyển tiếp này"_s);
    }

    void toasts_data()
    {
        // The fail column refuses the inserts for the whole row, so it stands for no copy getting
        // through; the mixed case is covered by the test above.
        QTest::addColumn<QStringList>("targets");
        QTest::addColumn<bool>("fail");
        QTest::addColumn<QString>("toast");
        QTest::newRow("one chat, named") << QStringList{test::seed::kDmAnBinh} << false << u"Đã chuyển tiếp tới \"Trần Thị Bình\""_s;
        QTest::newRow("all of two") << QStringList{test::seed::kDmAnBinh, test::seed::kBoardGroup} << false
                                    << u"Đã chuyển tiếp tới 2 cuộc trò chuyện"_s;
        QTest::newRow("none") << QStringList{test::seed::kDmAnBinh, test::seed::kBoardGroup} << true << u"Chuyển tiếp thất bại"_s;
    }
    void toasts()
    {
        QFETCH(QStringList, targets);
        QFETCH(bool, fail);
        signIn(u"an.nguyen"_s);
        // The key is the method and the path, so reads still work and just the inserts of messages
        // fail. It is set after signing in, on the client that the fixture has just built.
        if (fail)
            m_fx.me.http->failKeys.insert(u"POST /rest/v1/messages"_s);
        // No writer is set here, so the controller's own way of storing a copy runs and meets the
        // refused request.
        ForwardController forward;
        forward.attach(m_fx.container.get());
        forward.reset(sourceMessage(), test::seed::kTechGroup);
        for (const QString &t : targets)
            forward.toggle(t);
        QSignalSpy finished(&forward, &ForwardController::finished);
        forward.forward();
        QTRY_COMPARE_WITH_TIMEOUT(finished.size(), 1, 10000);
        QTEST(finished.at(0).at(0).toString(), "toast");
    }

    void closingMidwayShowsNothingButWritesTheRest()
    {
        signIn(u"an.nguyen"_s);
        ForwardController forward;
        forward.attach(m_fx.container.get());
        QStringList written;
        // The dialog is closed from inside the first write, while the second target is still
        // waiting. That fixes the moment of closing, which a timer could not do reliably.
        forward.setWriter([&](QJsonObject row) -> QCoro::Task<std::optional<QJsonObject>> {
            written << row.value(u"group_id"_s).toString();
            forward.dialogClosed();
            auto insert = ForwardController::insertCopy(std::move(row));
            co_return co_await std::move(insert);
        });
        forward.reset(sourceMessage(), test::seed::kTechGroup);
        forward.toggle(test::seed::kDmAnBinh);
        forward.toggle(test::seed::kBoardGroup);
        QSignalSpy finished(&forward, &ForwardController::finished);
        forward.forward();
        // An id is noted before its insert is sent, so 2 means the second copy was started after
        // the dialog had closed.
        QVERIFY(QTest::qWaitFor([&] { return written.size() == 2; }, 10000));
        // The absence of a signal cannot be polled for, so a late one gets 300 ms to show up
        // before the count is checked.
        QTest::qWait(300);
        QCOMPARE(finished.size(), 0);
    }

    void recalledMessageClosesWithoutWriting()
    {
        signIn(u"an.nguyen"_s);
        ForwardController forward;
        forward.attach(m_fx.container.get());
        int writes = 0;
        // Counts the calls; the result does not matter, since a recalled message must be turned
        // down before the writer is reached.
        forward.setWriter([&writes](QJsonObject) -> QCoro::Task<std::optional<QJsonObject>> {
            ++writes;
            co_return std::nullopt;
        });
        forward.reset(sourceMessage(true), test::seed::kTechGroup);
        forward.toggle(test::seed::kDmAnBinh);
        QSignalSpy finished(&forward, &ForwardController::finished);
        forward.forward();
        // Compared without polling: for a recalled message finished is emitted before forward()
        // returns.
        QCOMPARE(finished.size(), 1);
        QCOMPARE(finished.at(0).at(0).toString(), QString());
        QCOMPARE(writes, 0);
    }

    void pinnedListsTheNewest50()
    {
        signIn(u"an.nguyen"_s);
        // 60 more pinned messages in the group, the newest last.
        QJsonArray rows;
        // The messages are one minute apart: number 0 is at 08:00 and number 59 at 08:59, so the
        // expected first row is "ghim 59". Together with the 10 seeded ones the group then has 70
        // pinned messages, well above the limit of 50.
        for (int i = 0; i < 60; ++i)
            rows.append(QJsonObject{{u"group_id"_s, kPinnedGroup}, {u"sender_id"_s, test::seed::kAdminId},
                                    {u"content"_s, u"ghim %1"_s.arg(i)}, {u"pinned"_s, true},
                                    {u"created_at"_s, QDateTime(QDate(2025, 4, 1), QTime(8, 0), Qt::UTC).addSecs(60 * i).toString(Qt::ISODate)}});
        // Sent as one array with the service role token; 201 says that the rows were created.
        QCOMPARE(m_backend.call("POST", u"/rest/v1/messages"_s, m_backend.serviceRoleToken(), rows), 201);

        PinnedMessagesController pinned;
        pinned.attach(m_fx.container.get());
        pinned.setGroupId(kPinnedGroup);
        QVERIFY(QTest::qWaitFor([&] { return !pinned.isLoading(); }, 10000));
        QCOMPARE(pinned.rows()->rowCount(), 50);
        // The title counts the rows that were loaded, so it says 50 and not 70.
        QCOMPARE(pinned.title(), u"Tin nhắn đã ghim (50)"_s);
        QCOMPARE(pinned.rows()->data(pinned.rows()->index(0), PinnedRowsModel::PreviewRole).toString(), u"ghim 59"_s);
        // The right to unpin is waited for on its own, as it may be known later than the rows.
        QVERIFY(QTest::qWaitFor([&] { return pinned.canUnpin(); }, 10000)); // an administrator
    }

    void unpinTheOnlyOneAndARefusedUnpin()
    {
        signIn(u"an.nguyen"_s);
        const QString id = u"c0000000-0000-4000-8000-000000000014"_s; // a message of Phòng Kỹ thuật
        QCOMPARE(m_backend.call("PATCH", u"/rest/v1/messages?id=eq."_s + id, m_backend.serviceRoleToken(),
                                QJsonObject{{u"pinned"_s, true}}),
                 204);
        PinnedMessagesController pinned;
        pinned.attach(m_fx.container.get());
        pinned.setGroupId(test::seed::kTechGroup);
        // Both conditions matter: without the right, unpin() leaves the list as it is, and the
        // steps below would test nothing.
        QVERIFY(QTest::qWaitFor([&] { return !pinned.isLoading() && pinned.canUnpin(); }, 10000));
        QCOMPARE(pinned.title(), u"Tin nhắn đã ghim (1)"_s);

        // Refused: the row and the count come back.
        m_fx.me.http->failKeys.insert(u"PATCH /rest/v1/messages"_s);
        pinned.unpin(id);
        // unpin() takes the row out at once, so the count is 0 at first; polling waits for the
        // refused answer to bring it back to 1.
        QTRY_COMPARE(pinned.rows()->rowCount(), 1);
        QCOMPARE(pinned.title(), u"Tin nhắn đã ghim (1)"_s);
        QVERIFY(!pinned.isEmpty());

        // Accepted: gone at once and after the list is read again.
        m_fx.me.http->failKeys.clear();
        pinned.unpin(id);
        // Compared without polling, because the row has to be gone before the backend answers.
        QCOMPARE(pinned.rows()->rowCount(), 0);
        QCOMPARE(pinned.title(), u"Tin nhắn đã ghim"_s);
        // Gives the write and the following read time to end, so a row that came back with the
        // fresh list would be noticed.
        QTest::qWait(800);
        QCOMPARE(pinned.rows()->rowCount(), 0);
        QVERIFY(pinned.isEmpty());
        QJsonValue row;
        // Checks the stored flag as well, since the empty list alone would not prove that the
        // write arrived.
        QCOMPARE(m_backend.call("GET", u"/rest/v1/messages?select=pinned&id=eq."_s + id, m_token, QJsonValue::Undefined, &row), 200);
        QCOMPARE(row.toArray().first().toObject().value(u"pinned"_s).toBool(), false);
    }

    void noUnpinWithoutTheRight()
    {
        signIn(u"binh.tran"_s);
        PinnedMessagesController pinned;
        pinned.attach(m_fx.container.get());
        pinned.setGroupId(kPinnedGroup);
        QVERIFY(QTest::qWaitFor([&] { return !pinned.isLoading(); }, 10000));
        QCOMPARE(pinned.rows()->rowCount(), 10);
        QVERIFY(!pinned.canUnpin());
        // The id is taken from a row that exists, so the call can fail for no other reason than
        // the missing right. An allowed unpin removes its row at once, which is why the count can
        // be compared straight away.
        pinned.unpin(pinned.rows()->data(pinned.rows()->index(0), PinnedRowsModel::IdRole).toString());
        QCOMPARE(pinned.rows()->rowCount(), 10);
    }

private:
    // Brings up the fixture for one user and returns when the group list is ready and the current
    // user's id is known. The controllers rely on both, so it comes first in each test.
    void signIn(const QString &user)
    {
        QVERIFY(m_fx.start(m_backend.baseUrl(), m_backend.anonKey(), user));
        // Listening keeps the provider alive for the whole test; cleanup() ends it.
        m_keep = m_fx.container->listen(currentUserIdProvider, {});
        QVERIFY(m_fx.waitReady());
        QVERIFY(QTest::qWaitFor([&] { return !m_fx.container->read(currentUserIdProvider)->isEmpty(); }, 10000));
        // A separate sign-in for the requests that a test sends directly to the backend, past the
        // fixture's client.
        m_token = m_backend.signIn(user, test::seed::kPassword);
    }

    // A text message from someone else with a reply_to and reply metadata, which a forwarded copy
    // must not take over. The recalled variant differs in that flag alone.
    static Message sourceMessage(bool recalled = false)
    {
        return Message::fromJson(QJsonObject{{u"id"_s, u"c0000000-0000-4000-8000-000000000014"_s},
                                             {u"group_id"_s, test::seed::kTechGroup},
                                             {u"sender_id"_s, test::seed::kCuongId},
                                             {u"content"_s, u"Chuyển tiếp này"_s},
                                             {u"content_type"_s, u"text"_s},
                                             {u"metadata"_s, QJsonObject{{u"reply_comment"_s, u"c1"_s}}},
                                             {u"reply_to"_s, u"c0000000-0000-4000-8000-000000000015"_s},
                                             {u"recalled"_s, recalled},
                                             {u"created_at"_s, u"2025-03-02T08:00:00Z"_s}})
            .value();
    }

    test::DevBackendProcess m_backend;
    test::GroupListFixture m_fx;
    ProviderSubscription m_keep;
    QString m_token;
};

QTEST_GUILESS_MAIN(TestForwardPinnedBackend)
#include "tst_forward_pinned_backend.moc"
