// The user's chat tags and the tag picker's and section header's actions against the local backend
// stand-in over loopback: creating, renaming, moving and deleting tags, changes from another device over
// the channel, and putting a channel into a tag.
#include "features/auth/providers/auth_controller.h"
#include "features/chat/tags/chat_tag_actions.h"
#include "features/chat/tags/chat_tags_notifier.h"
#include "devbackend_process.h"
#include "group_list_fixture.h"
#include "seed_ids.h"
#include "test_env.h"

#include <QAbstractItemModelTester>
#include <QJsonArray>
#include <QTcpServer>

using namespace kv;
using namespace kv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kBot = u"b0000000-0000-4000-8000-000000000006"_s;         // the notification channel
const QString kSystemTag = u"e1000000-0000-4000-8000-000000000003"_s;   // an's "Hệ thống", on the channel
const QString kImportantTag = u"e1000000-0000-4000-8000-000000000001"_s; // an's "Quan trọng"
// Belongs to another user, and serves to show that an's list leaves it out.
const QString kBinhsTag = u"e1000000-0000-4000-8000-000000000002"_s;

// Names in the notifier's own order, so a comparison checks the sorting as well as the content.
QStringList names(const ChatTagsNotifier &tags)
{
    QStringList out;
    for (const ChatTag &t : tags.tags())
        out << t.name();
    return out;
}

QList<qint64> orders(const ChatTagsNotifier &tags)
{
    QList<qint64> out;
    for (const ChatTag &t : tags.tags())
        out << t.sortOrder();
    return out;
}

// Runs the task to its end and hands out its value, so a test can call a coroutine like a plain
// function.
template<typename T>
T wait(QCoro::Task<T> task)
{
    return *awaitTask(std::move(task));
}

// A task without a result has no value to dereference, hence the separate overload.
void wait(QCoro::Task<> task)
{
    QCoro::waitFor(std::move(task));
}

} // namespace

// The backend process is shared by all tests, while its data is reset before each one and the
// signed-in session is torn down after it. Most tests begin with open(), act through tags() or
// actions(), and then compare the list and the number of requests sent.
class TestChatTags : public QObject
{
    Q_OBJECT

private:
    DevBackendProcess m_backend;
    GroupListFixture m_fx;
    // Declared after the fixture so that it is destroyed first: it watches a model that lives in
    // the fixture's container.
    std::unique_ptr<QAbstractItemModelTester> m_tester;

    // Signs the user in and returns once the tag list is loaded without an error. It can follow an
    // earlier m_fx.start() in the same test, which is how tests put rows in place before the list
    // is read.
    bool open(const QString &user = u"an.nguyen"_s)
    {
        if (!m_fx.start(m_backend.baseUrl(), m_backend.anonKey(), user) || !m_fx.waitReady())
            return false;
        // In this mode an inconsistent model signal or index fails the running test, so each test
        // that calls open() also checks the list as an item model.
        m_tester = std::make_unique<QAbstractItemModelTester>(tags(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QDeadlineTimer deadline(15000);
        // Loading alone is not enough: a change made by another device before the channel is
        // joined could be missed. qWait keeps the event loop turning so that both can finish.
        while (!deadline.hasExpired() && (tags()->isLoading() || !m_fx.joined(u"chat-tags:"_s + m_fx.me.userId() + u":0"_s)))
            QTest::qWait(10);
        return !tags()->isLoading() && !tags()->hasError();
    }

    ChatTagsNotifier *tags() { return m_fx.container->read(chatTagsProvider).get(); }
    ChatTagActions *actions() { return m_fx.container->read(chatTagActionsProvider).get(); }
    // Counts only what the signed-in device sent, keyed by method and path. Another Device keeps
    // its own count.
    qint64 requests(const QString &endpoint) const { return m_fx.me.requests(endpoint); }

    // Tags written straight into the table as the signed-in user, one second apart.
    void insertTags(const QList<std::pair<QString, int>> &rows)
    {
        // Rows go in one after the other because tags with the same sort order are listed by
        // creation time. The row names no owner, which is left to the backend.
        for (qsizetype i = 0; i < rows.size(); ++i) {
            QJsonObject o;
            o.insert(u"name"_s, rows.at(i).first);
            o.insert(u"sort_order"_s, rows.at(i).second);
            supabase::PostgrestQuery q = m_fx.me.client->from(u"chat_tags"_s);
            q.insert(o);
            m_fx.me.run(q);
            QTest::qWait(5); // distinct creation times
        }
    }

private Q_SLOTS:
    void initTestCase()
    {
        useAuthAsCurrentUser();
        kv::test::initTestEnvironment();
        QVERIFY(m_backend.start());
    }

    // Tests create, rename and delete seeded rows, so each starts again from the seed.
    void init() { QVERIFY(m_backend.resetData()); }

    void cleanup()
    {
        // The tester has to go before the session whose model it watches.
        m_tester.reset();
        m_fx.tearDown();
    }

    void loadsTheUsersOwnTagsInOrder()
    {
        QVERIFY(open());
        QCOMPARE(names(*tags()), (QStringList{u"Hệ thống"_s, u"Quan trọng"_s}));
        // Bình's tag exists in the same table, so this shows that only the user's own rows are
        // listed.
        QVERIFY(!tags()->contains(kBinhsTag));
    }

    void createPutsTheTagAtTheEnd_data()
    {
        QTest::addColumn<QList<int>>("held");
        QTest::addColumn<qint64>("expected");
        QTest::newRow("first tag") << QList<int>{} << qint64(0);
        // The new order is the highest one plus one, not the number of tags: 7 + 1 = 8, where
        // counting would give 3.
        QTest::newRow("after 0, 3 and 7") << QList<int>{0, 3, 7} << qint64(8);
    }

    void createPutsTheTagAtTheEnd()
    {
        QFETCH(QList<int>, held);
        QFETCH(qint64, expected);
        // This first session only provides the client that insertTags() writes with. open() then
        // starts again, so the list is loaded with the rows already there.
        QVERIFY(m_fx.start(m_backend.baseUrl(), m_backend.anonKey(), u"cuong.le"_s)); // no tags in the seed
        QList<std::pair<QString, int>> rows;
        for (int order : held)
            rows.append({u"Tag %1"_s.arg(order), order});
        insertTags(rows);
        QVERIFY(open(u"cuong.le"_s));
        QCOMPARE(tags()->count(), int(held.size()));
        // The spaces around the name are cut before it is stored.
        const Result<ChatTag> made = wait(tags()->create(u"  Tài chính  "_s));
        QVERIFY(made.ok());
        QCOMPARE(made.value().name(), u"Tài chính"_s);
        QCOMPARE(made.value().sortOrder(), expected);
        QCOMPARE(tags()->tags().last().id(), made.value().id());
        // The backend chose the id and the owner.
        QJsonValue stored;
        // Read straight from the table with the service role token, so the stored owner is checked
        // and not what the notifier believes.
        m_backend.call("GET", u"/rest/v1/chat_tags?id=eq."_s + made.value().id(), m_backend.serviceRoleToken(),
                       QJsonValue::Undefined, &stored);
        QCOMPARE(stored.toArray().first().toObject().value(u"user_id"_s).toString(), seed::kCuongId);
    }

    // From now on every request fails: the process-wide client is one whose backend is gone.
    void goOffline(Device &offline)
    {
        // Listening on port 0 yields a free port, and closing the server leaves an address where
        // connections are refused.
        QTcpServer s;
        s.listen(QHostAddress::LocalHost, 0);
        const QUrl dead(u"http://127.0.0.1:%1"_s.arg(s.serverPort()));
        s.close();
        // The result is not checked, since signing in cannot succeed here. The counter is reset
        // afterwards so that only the test's own requests are counted.
        offline.connect(dead, m_backend.anonKey(), u"an.nguyen"_s);
        offline.counter.reset();
        // Only a raw pointer is handed over, so the test must put m_fx.me.client back before its
        // offline device goes out of scope.
        supabase::setSupabaseClient(offline.client.get());
    }

    void aFailedCreateReachesTheCallerAndChangesNothing()
    {
        QVERIFY(open());
        const QStringList before = names(*tags());
        Device offline;
        goOffline(offline);
        const Result<ChatTag> made = wait(tags()->create(u"Ads"_s));
        // Restored ahead of the checks, because a failing QVERIFY returns from the test at once
        // and would leave the process-wide client pointing at a destroyed device.
        supabase::setSupabaseClient(m_fx.me.client.get());
        QVERIFY(!made.ok());
        QCOMPARE(names(*tags()), before);
    }

    void failedWritesReadTheStateAgain()
    {
        QVERIFY(open());
        Device offline;
        goOffline(offline);
        wait(tags()->move(kImportantTag, -1));
        // The refused requests are counted as well. Moving the second of two tags up renumbers
        // both, hence two updates.
        QCOMPARE(offline.requests(u"PATCH /rest/v1/chat_tags"_s), 2);
        QCOMPARE(offline.requests(u"GET /rest/v1/chat_tags"_s), 1); // the reload after the failed updates
        wait(tags()->remove(kSystemTag));
        // The counter was not reset after the move, so this is its one reload plus the one that
        // follows the failed delete.
        QCOMPARE(offline.requests(u"GET /rest/v1/chat_tags"_s), 2);
        QCOMPARE(offline.requests(u"POST /rest/v1/rpc/get_groups_preview"_s), 1); // then the group list
        supabase::setSupabaseClient(m_fx.me.client.get());
    }

    void movingRenumbersAndWritesEveryTag()
    {
        QVERIFY(m_fx.start(m_backend.baseUrl(), m_backend.anonKey(), u"cuong.le"_s));
        insertTags({{u"một"_s, 0}, {u"hai"_s, 5}, {u"ba"_s, 5}, {u"bốn"_s, 9}});
        QVERIFY(open(u"cuong.le"_s));
        // "hai" and "ba" share sort order 5, so their creation times decide between them.
        QCOMPARE(names(*tags()), (QStringList{u"một"_s, u"hai"_s, u"ba"_s, u"bốn"_s}));
        const qint64 before = requests(u"PATCH /rest/v1/chat_tags"_s);
        wait(tags()->move(tags()->tags().first().id(), -1)); // the first up
        wait(tags()->move(tags()->tags().last().id(), 1));   // the last down
        // A move past either end sends nothing.
        QCOMPARE(requests(u"PATCH /rest/v1/chat_tags"_s), before);
        // Swapping the first two turns orders 0, 5, 5, 9 into 0, 1, 2, 3 along the new list. All
        // four tags get a different number, which makes four updates.
        wait(tags()->move(tags()->tags().at(1).id(), -1));
        QCOMPARE(names(*tags()), (QStringList{u"hai"_s, u"một"_s, u"ba"_s, u"bốn"_s}));
        QCOMPARE(orders(*tags()), (QList<qint64>{0, 1, 2, 3}));
        QCOMPARE(requests(u"PATCH /rest/v1/chat_tags"_s), before + 4);
        // The reloads the writes cause keep that order.
        m_fx.settle(500);
        QCOMPARE(names(*tags()), (QStringList{u"hai"_s, u"một"_s, u"ba"_s, u"bốn"_s}));
    }

    void deletingUntagsTheChannelsAtOnceWithoutWritingThem()
    {
        QVERIFY(open());
        QCOMPARE(m_fx.entry(kBot)->tagId(), std::optional(kSystemTag));
        const qint64 memberWrites = requests(u"PATCH /rest/v1/group_members"_s);
        // The task is kept and not awaited: a QCoro task runs up to its first suspension when
        // called, so the next two checks see the local change while the delete is still under way.
        QCoro::Task<> removal = tags()->remove(kSystemTag);
        QVERIFY(!m_fx.entry(kBot)->tagId()); // before the backend answered
        QCOMPARE(names(*tags()), QStringList{u"Quan trọng"_s});
        wait(std::move(removal));
        // The client sends no membership update for the untagged channel; the delete is its only
        // write.
        QCOMPARE(requests(u"PATCH /rest/v1/group_members"_s), memberWrites);
        QCOMPARE(requests(u"DELETE /rest/v1/chat_tags"_s), 1);
    }

    void changesFromAnotherDeviceArriveOverTheChannel()
    {
        QVERIFY(open());
        Device other;
        // A second session of the same user, whose update the first one can learn of only through
        // the channel.
        QVERIFY(other.connect(m_backend.baseUrl(), m_backend.anonKey(), u"an.nguyen"_s));
        QJsonObject values;
        values.insert(u"name"_s, u"Đổi ở máy khác"_s);
        supabase::PostgrestQuery q = other.client->from(u"chat_tags"_s);
        q.update(values).eq(u"id"_s, kImportantTag);
        other.run(q);
        QTRY_COMPARE(names(*tags()), (QStringList{u"Hệ thống"_s, u"Đổi ở máy khác"_s}));
    }

    void renamingToTheSameNameWritesNothing()
    {
        QVERIFY(open());
        // The name is trimmed before it is compared, so these spaces do not count as a change.
        wait(actions()->rename(kImportantTag, u"  Quan trọng "_s));
        QCOMPARE(requests(u"PATCH /rest/v1/chat_tags"_s), 0);
        wait(actions()->rename(kImportantTag, u" Khẩn "_s));
        QCOMPARE(requests(u"PATCH /rest/v1/chat_tags"_s), 1);
        QCOMPARE(tags()->tagById(kImportantTag)->name(), u"Khẩn"_s);
    }

    // A name another tag has, letter case and spaces aside, is neither created nor given by a rename;
    // a tag may change the case of its own name.
    void aNameAnotherTagHasIsRefused_data()
    {
        QTest::addColumn<QString>("name");
        QTest::newRow("same letters") << u"Quan trọng"_s;
        // Runs of spaces inside the name count as one, and case is ignored for accented letters
        // too, so this equals "Quan trọng".
        QTest::newRow("upper case and spaces") << u"  QUAN   TRỌNG "_s;
    }
    void aNameAnotherTagHasIsRefused()
    {
        QFETCH(QString, name);
        QVERIFY(open());
        QVERIFY(actions()->nameTaken(name));
        // With a tag's own id given, that tag is left out of the comparison, which is what lets it
        // change the case of its own name.
        QVERIFY(!actions()->nameTaken(name, kImportantTag));
        // Whole names are compared, so a longer name that begins with a taken one is free.
        QVERIFY(!actions()->nameTaken(u"Quan trọng hơn"_s));
        QSignalSpy finished(actions(), &ChatTagActions::createFinished);
        actions()->createTagFor(kBot, name);
        // A refusal still emits createFinished, with false as its second argument, so whoever
        // waits for the answer gets one although no request was sent.
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.first().at(1).toBool(), false);
        QCOMPARE(requests(u"POST /rest/v1/chat_tags"_s), 0);
        wait(actions()->rename(kSystemTag, name));
        QCOMPARE(requests(u"PATCH /rest/v1/chat_tags"_s), 0);
        QCOMPARE(names(*tags()), (QStringList{u"Hệ thống"_s, u"Quan trọng"_s}));
        wait(actions()->rename(kImportantTag, u"QUAN TRỌNG"_s));
        QCOMPARE(tags()->tagById(kImportantTag)->name(), u"QUAN TRỌNG"_s);
    }

    void pickerChoices_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("writes");
        QTest::addColumn<QString>("after"); // "" for none
        QTest::newRow("the current tag") << kSystemTag << kSystemTag << 0 << kSystemTag;
        // The seed channel does carry a tag. The case rests on the current value passed in, since
        // choose() compares its two arguments.
        QTest::newRow("no tag on an untagged channel") << QString() << QString() << 0 << QString();
        QTest::newRow("another tag") << kSystemTag << kImportantTag << 1 << kImportantTag;
        // The current id matches no tag but still differs from the empty choice, so one write is
        // made to clear it.
        QTest::newRow("no tag clears a stale one") << u"00000000-0000-4000-8000-00000000dead"_s << QString() << 1 << QString();
    }

    void pickerChoices()
    {
        QFETCH(QString, current);
        QFETCH(QString, value);
        QFETCH(int, writes);
        QFETCH(QString, after);
        QVERIFY(open());
        wait(actions()->choose(kBot, current, value));
        QCOMPARE(requests(u"PATCH /rest/v1/group_members"_s), qint64(writes));
        // Without a write the channel keeps its seed tag, which in the untagged row differs from
        // the empty "after", so the result is compared only when something was written.
        if (writes)
            QCOMPARE(m_fx.entry(kBot)->tagId().value_or(QString()), after);
    }

    void creatingFromThePickerTagsTheChannel()
    {
        QVERIFY(open());
        QSignalSpy finished(actions(), &ChatTagActions::createFinished);
        // The returned number comes back as the signal's first argument, which lets a caller tell
        // its own request from others.
        const int request = actions()->createTagFor(kBot, u" Ads "_s);
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.first(), (QVariantList{request, true, u"Ads"_s}));
        QCOMPARE(tags()->tags().last().name(), u"Ads"_s);
        QCOMPARE(m_fx.entry(kBot)->tagId(), std::optional(tags()->tags().last().id()));
    }

    void aFailedSetTagFailsTheCreate()
    {
        QVERIFY(open());
        QSignalSpy finished(actions(), &ChatTagActions::createFinished);
        // The name is free, so the refusal can only come from tagging the channel, the step after
        // the tag is created.
        actions()->createTagFor(u"không-phải-id"_s, u"Ads"_s); // the membership write is refused
        QTRY_COMPARE(finished.size(), 1);
        QCOMPARE(finished.first().at(1).toBool(), false);
    }
};

QTEST_MAIN(TestChatTags)
#include "tst_chat_tags.moc"
