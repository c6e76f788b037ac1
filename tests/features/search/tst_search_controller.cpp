// The search page's state against the local backend stand-in, on a fake clock: one message search per
// pause in typing, only the latest answer kept, and what the body shows in each state.
#include "devbackend_process.h"
#include "features/auth/providers/auth_controller.h"
#include "features/search/search_controller.h"
#include "group_list_fixture.h"
#include "providers/current_user.h"
#include "seed_ids.h"
#include "test_env.h"

#include <QtTest>

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

// Requests are keyed by method, a blank and the path. sent() counts under this key and
// failedSearch() puts it in failKeys, so both act on the message search alone and leave the other
// requests of the page untouched.
const QString kSearchKey = u"POST /rest/v1/rpc/search_messages"_s;

} // namespace

// Each test types into a new SearchController and reads back its state, with a signed-in fixture
// and reset data behind it. Two kinds of time are at work: m_fx.advance() moves the fake clock
// over the typing pause, while answers come from the backend process and are awaited in real time
// with qWaitFor. m_fx.me.http stands between the two and can count, hold or fail requests.
class TestSearchController : public QObject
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
        // The reset comes before the sign-in, so the fixture loads the seed data and not what the
        // previous test left.
        QVERIFY(m_backend.resetData());
        QVERIFY(m_fx.start(m_backend.baseUrl(), m_backend.anonKey(), u"an.nguyen"_s));
        // Held until cleanup() closes it, so the current user's id has a listener for the whole
        // test.
        m_keep = m_fx.container->listen(currentUserIdProvider, {});
        QVERIFY(m_fx.waitReady());
        m_search = std::make_unique<SearchController>();
        m_search->attach(m_fx.container.get());
    }

    void cleanup()
    {
        // Taken down in the reverse order of init(): the controller was given a raw pointer to the
        // fixture's container, so it must go first.
        m_search.reset();
        m_keep.close();
        m_fx.tearDown();
    }

    void oneSearchPerPauseInTyping()
    {
        // The texts come at 0, 100 and 200 ms. At 499 ms nothing may have been sent, and at 500
        // ms, 300 after the last text, exactly one search goes out. If a new text did not restart
        // the pause, the first one would already have fired at 300 ms.
        m_search->setText(u"b"_s);
        m_fx.advance(100, 100);
        m_search->setText(u"bá"_s);
        m_fx.advance(100, 100);
        m_search->setText(u"báo cáo"_s);
        m_fx.advance(299, 299);
        QCOMPARE(sent(), 0);
        QCOMPARE(m_search->query(), QString());
        m_fx.advance(1, 1);
        QCOMPARE(m_search->query(), u"báo cáo"_s);
        QVERIFY(QTest::qWaitFor([&] { return !m_search->isWaiting(); }, 10000));
        QCOMPARE(sent(), 1);
        QVERIFY(m_search->messages()->count() > 0);
        QCOMPARE(m_search->shown(), SearchShown::List);
        QVERIFY(m_search->chipsShown());
    }

    void underTwoCharactersNothingIsSent_data()
    {
        QTest::addColumn<QString>("groupId");
        QTest::addColumn<QString>("hint");
        QTest::newRow("global") << QString() << u"Nhập ít nhất 2 ký tự để tìm nhóm và tin nhắn"_s;
        QTest::newRow("scoped") << test::seed::kTechGroup << u"Nhập ít nhất 2 ký tự để tìm trong cuộc trò chuyện"_s;
    }
    void underTwoCharactersNothingIsSent()
    {
        QFETCH(QString, groupId);
        m_search->setGroupId(groupId);
        // Three characters typed, but only one without the blanks around it, so it is below the
        // limit of two. The 400 ms are longer than the 300 ms pause, so the zero count does not
        // merely come from asking too early.
        m_search->setText(u" b "_s);
        m_fx.advance(400);
        QCOMPARE(sent(), 0);
        QCOMPARE(m_search->shown(), SearchShown::Hint);
        QVERIFY(!m_search->chipsShown());
        QTEST(m_search->emptyHint(), "hint");
    }

    void anOlderAnswerIsIgnored()
    {
        // The hold looks at the body, so it catches only this query. Setting holdIf to null below
        // lets the next search through, while the one already held waits for release().
        m_fx.me.http->holdIf = [](const supabase::HttpRequest &r) { return r.body.contains("Khách hàng"); };
        m_search->setText(u"Khách hàng"_s);
        m_fx.advance(300);
        QVERIFY(m_search->isWaiting());
        m_fx.me.http->holdIf = nullptr;
        m_search->setText(u"báo cáo"_s);
        m_fx.advance(300);
        QVERIFY(QTest::qWaitFor([&] { return !m_search->isWaiting(); }, 10000));
        const QString shownText = m_search->messages()->data(m_search->messages()->index(0), SearchHitsModel::TextRole).toString();
        QVERIFY2(shownText.toLower().contains(u"báo cáo"_s), qPrintable(shownText));
        const int rows = m_search->messages()->count();

        m_fx.me.http->release(); // the first search answers last
        // There is no signal to wait for when an answer is dropped, so the late one gets half a
        // second of real time to arrive before the rows are compared.
        QTest::qWait(500);
        QCOMPARE(m_search->messages()->count(), rows);
        QCOMPARE(m_search->messages()->data(m_search->messages()->index(0), SearchHitsModel::TextRole).toString(), shownText);
        QVERIFY(!m_search->isWaiting());
    }

    void failedSearch_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<int>("shown");
        // The same failure gives two different bodies: "zzqx" matches no person or chat, so only
        // the error is left to show, while "Phòng" finds chats, which stay visible.
        QTest::newRow("no people or chats: the full error") << u"zzqx"_s << int(SearchShown::Failed);
        QTest::newRow("chats found: the banner above them") << u"Phòng"_s << int(SearchShown::List);
    }
    void failedSearch()
    {
        QFETCH(QString, query);
        m_fx.me.http->failKeys.insert(kSearchKey);
        m_search->setText(query);
        m_fx.advance(300);
        QVERIFY(QTest::qWaitFor([&] { return !m_search->isWaiting(); }, 10000));
        QVERIFY(m_search->hasFailed());
        QTEST(int(m_search->shown()), "shown");

        // Under the "Thành viên" filter no chat is shown: the full error again.
        m_search->setFilter(SearchFilterKind::People);
        QCOMPARE(m_search->shown(), SearchShown::Failed);

        m_fx.me.http->failKeys.clear();
        m_search->setFilter(SearchFilterKind::All);
        // The clock is not advanced after this call: a retry has to search without a new typing
        // pause. The failure key must be gone by now, or the retry would fail like the first
        // attempt.
        m_search->retry();
        QVERIFY(QTest::qWaitFor([&] { return !m_search->isWaiting(); }, 10000));
        QVERIFY(!m_search->hasFailed());
    }

    void nothingFound()
    {
        m_search->setText(u"qqxyzw"_s);
        m_fx.advance(300);
        QVERIFY(QTest::qWaitFor([&] { return !m_search->isWaiting(); }, 10000));
        QCOMPARE(m_search->shown(), SearchShown::NoResults);
        QCOMPARE(m_search->noResultsText(), u"Không tìm thấy kết quả cho “qqxyzw”"_s);
    }

    void scopedSearchWaitsThenCounts()
    {
        m_search->setGroupId(test::seed::kTechGroup);
        QCOMPARE(m_search->hintText(), u"Tìm trong Phòng Kỹ thuật"_s);
        m_fx.me.http->holdIf = [](const supabase::HttpRequest &r) { return r.url.path().endsWith(u"search_messages"_s); };
        m_search->setText(u"Khách hàng"_s);
        m_fx.advance(300);
        QVERIFY(m_search->isWaiting());
        // While the only source of a scoped search is still pending, the body is already the list,
        // but all three models are empty and the messages section stays hidden. So no count is
        // shown before the answer is in.
        QCOMPARE(m_search->shown(), SearchShown::List);
        QVERIFY(!m_search->messagesSectionShown());
        QCOMPARE(m_search->people()->count() + m_search->chats()->count() + m_search->messages()->count(), 0);
        m_fx.me.http->holdIf = nullptr;
        m_fx.me.http->release();
        QVERIFY(QTest::qWaitFor([&] { return !m_search->isWaiting(); }, 10000));
        QVERIFY(m_search->messagesSectionShown());
        QCOMPARE(m_search->messagesLabel(), u"3 kết quả"_s);

        // A hit opens the chat at that message, with the query for the room's search bar.
        QSignalSpy nav(m_search.get(), &SearchController::navigateRequested);
        const QString id = m_search->messages()->data(m_search->messages()->index(0), SearchHitsModel::KeyRole).toString();
        m_search->openMessage(id);
        QCOMPARE(nav.size(), 1);
        // The query is percent-encoded as UTF-8: "á" becomes %C3%A1, the blank %20 and "à" %C3%A0.
        QCOMPARE(nav.at(0).at(0).toString(),
                 u"/chat/"_s + test::seed::kTechGroup + u"?jumpTo="_s + id + u"&search=Kh%C3%A1ch%20h%C3%A0ng"_s);
    }

    void globalSearchFindsPeopleAndChats()
    {
        // Typed without accents, yet it has to find "Trần": people are matched with accents
        // ignored.
        m_search->setText(u"tran"_s);
        m_fx.advance(300);
        QVERIFY(QTest::qWaitFor([&] { return !m_search->isWaiting(); }, 10000));
        // Trần Thị Bình, but never the signed-in user, the bot or the locked account.
        QVERIFY(m_search->people()->rowOf(test::seed::kBinhId) >= 0);
        QCOMPARE(m_search->people()->rowOf(test::seed::kAdminId), -1);

        m_search->setText(u"Kênh Ads"_s);
        m_fx.advance(300);
        QVERIFY(QTest::qWaitFor([&] { return !m_search->isWaiting(); }, 10000));
        QVERIFY(m_search->chats()->rowOf(u"b0000000-0000-4000-8000-0000000000d1"_s) >= 0); // a notification channel
    }

    void clearingResetsTheFilter()
    {
        m_search->setText(u"Phòng"_s);
        m_fx.advance(300);
        m_search->setFilter(SearchFilterKind::Chats);
        m_search->clear();
        QCOMPARE(m_search->text(), QString());
        QCOMPARE(m_search->query(), QString());
        QCOMPARE(m_search->filter(), SearchFilterKind::All);
        QCOMPARE(m_search->shown(), SearchShown::Hint);
        // Goes past the typing pause once more, to show that no leftover timer brings the old
        // query back after clear().
        m_fx.advance(400);
        QCOMPARE(m_search->shown(), SearchShown::Hint);
    }

private:
    int sent() const { return m_fx.me.http->count(kSearchKey); }

    // The backend process serves the whole run; the fixture, the subscription and the controller
    // below are set up again for each test.
    test::DevBackendProcess m_backend;
    test::GroupListFixture m_fx;
    ProviderSubscription m_keep;
    std::unique_ptr<SearchController> m_search;
};

QTEST_GUILESS_MAIN(TestSearchController)
#include "tst_search_controller.moc"
