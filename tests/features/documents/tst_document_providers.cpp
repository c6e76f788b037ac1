// The document providers over loopback against a scripted ERP: paging of the user's own documents, the
// searches and the late answers they make stale, the actor's 403, and a new user reading everything
// afresh.
#include "config/deployment.h"
#include "erp_stub.h"
#include "features/documents/erp/erp_documents_service.h"
#include "features/documents/providers/document_providers.h"
#include "providers/current_user.h"
#include "test_env.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

namespace tst_document_providers {

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

// Who is signed in, as the test says.
class TestUser final : public CurrentUserSource
{
public:
    QString id = u"u1"_s;
    QString currentUserId() const override { return id; }
    std::optional<Profile> currentProfile() const override { return std::nullopt; }
    // The id is set before the signal goes out, so whoever reads currentUserId() in reply already
    // gets the new user.
    void become(const QString &next)
    {
        id = next;
        Q_EMIT currentUserChanged();
    }
};

// Filled by the factory in initTestCase() when it runs, so it is null until something has asked
// for the current user.
std::shared_ptr<TestUser> g_user;

// A page answer holding documents d<from>..d<to-1>.
QByteArray page(int from, int to, int total)
{
    // The total is independent of the rows, so a test can claim more or fewer documents than it
    // hands out: page(30, 31, 20) is one row, d30, with a total of 20.
    QJsonArray rows;
    for (int i = from; i < to; ++i)
        rows.append(QJsonObject{{u"id"_s, u"d%1"_s.arg(i)}, {u"name"_s, u"Tài liệu %1"_s.arg(i)}});
    return QJsonDocument(QJsonObject{{u"rows"_s, rows}, {u"totalCount"_s, total}}).toJson(QJsonDocument::Compact);
}

QStringList ids(const MyDocumentsState &s)
{
    QStringList out;
    for (const ErpDocument &d : s.documents)
        out.append(d.id);
    return out;
}

} // namespace

// Each test gets its own stub and its own provider container, so no state or cached answer passes
// from one to the next. The usual course is loaded() for the first page, further answers put in
// the stub's queue, a call on the notifier, and then a look at both its state and the requests the
// stub has seen.
class TestDocumentProviders : public QObject
{
    Q_OBJECT

    std::unique_ptr<ProviderContainer> m_container;
    std::unique_ptr<test::ErpStub> m_stub;
    // Keeps the documents provider listened to for the whole test, as a widget on screen would.
    ProviderSubscription m_keep;

    // Asks the container each time instead of keeping the pointer, so after a change of user it
    // gives the notifier in use then. The container owns it.
    MyDocumentsNotifier *notifier() { return m_container->read(myDocumentsProvider).get(); }

    // The notifier with its first page answered.
    MyDocumentsNotifier *loaded(const QByteArray &first)
    {
        // Queued before anyone listens, because listening starts the first request and a stub with
        // an empty queue would answer "{}".
        m_stub->queue(200, first);
        m_keep = m_container->listen<MyDocumentsNotifier>(myDocumentsProvider, [](const auto &) {});
        MyDocumentsNotifier *n = notifier();
        // On failure the macro returns without a value, which does not compile in a function
        // returning a pointer; the lambda gives it a void function to leave.
        [&] { QTRY_VERIFY(n->state().state() == AsyncValue<MyDocumentsState>::State::Data); }();
        return n;
    }

private Q_SLOTS:
    void initTestCase()
    {
        test::initTestEnvironment();
        ErpDocumentsService::instance()->setAccessTokenGetter([]() -> QCoro::Task<QString> { co_return u"t"_s; });
        setCurrentUserSource([](Ref &) {
            g_user = std::make_shared<TestUser>();
            return g_user;
        });
    }

    void init()
    {
        m_stub = std::make_unique<test::ErpStub>();
        // The port is chosen on listening, so base() below is right only after this.
        QVERIFY(m_stub->listen());
        Deployment d = deployment();
        d.erpBaseUrl = m_stub->base();
        // The stub speaks plain HTTP.
        d.erpAllowHttp = true;
        setDeploymentForTesting(d);
        // Made after the deployment is set, so that its providers start with this test's stub.
        m_container = std::make_unique<ProviderContainer>();
    }

    void cleanup()
    {
        // The subscription is closed while its container still exists.
        m_keep.close();
        m_container.reset();
    }

    void loadMoreAppendsTheNextPageOnce()
    {
        MyDocumentsNotifier *n = loaded(page(0, 30, 31));
        m_stub->queue(200, page(29, 31, 31)); // one repeated, one new
        // awaited() needs a task with a value and loadMore() gives none, hence the small coroutine
        // that returns true. The same wrapper serves the searches below.
        test::awaited([&]() -> QCoro::Task<bool> { co_await n->loadMore(); co_return true; }());
        // Pages count from 0, so the second one is page=1.
        QCOMPARE(m_stub->seen.last().query, "page=1&pageSize=30"_ba);
        // 30 loaded and 2 received make 31, since d29 was already there and is not added twice.
        QCOMPARE(n->state().value().documents.size(), 31);
        QCOMPARE(ids(n->state().value()).last(), u"d30"_s);
        QVERIFY(!n->isLoadingMore());
        // All loaded: nothing more is asked.
        const qsizetype asked = m_stub->seen.size();
        test::awaited([&]() -> QCoro::Task<bool> { co_await n->loadMore(); co_return true; }());
        QCOMPARE(m_stub->seen.size(), asked);
    }

    void aTotalBelowTheLoadedCountStopsLoading()
    {
        MyDocumentsNotifier *n = loaded(page(0, 30, 45));
        // The newer total replaces the 45 of the first page. With 31 documents loaded and a total
        // of 20 there is nothing left to ask for, though the page was far from full.
        m_stub->queue(200, page(30, 31, 20));
        test::awaited([&]() -> QCoro::Task<bool> { co_await n->loadMore(); co_return true; }());
        QVERIFY(!n->state().value().canLoadMore());
        const qsizetype asked = m_stub->seen.size();
        test::awaited([&]() -> QCoro::Task<bool> { co_await n->loadMore(); co_return true; }());
        QCOMPARE(m_stub->seen.size(), asked);
    }

    void aFailedLoadMoreChangesNothing()
    {
        MyDocumentsNotifier *n = loaded(page(0, 30, 45));
        m_stub->queue(500, "{}");
        test::awaited([&]() -> QCoro::Task<bool> { co_await n->loadMore(); co_return true; }());
        QCOMPARE(n->state().state(), AsyncValue<MyDocumentsState>::State::Data);
        QCOMPARE(n->state().value().documents.size(), 30);
        // The flag has to fall after a failure too, or no later attempt could start.
        QVERIFY(!n->isLoadingMore());
    }

    void blankOrRepeatedSearchesSendNothing()
    {
        MyDocumentsNotifier *n = loaded(page(0, 2, 2));
        const qsizetype asked = m_stub->seen.size();
        // Blanks are trimmed away and leave the empty query already in force, so there is nothing
        // new to ask.
        test::awaited([&]() -> QCoro::Task<bool> { co_await n->search(u"   "_s); co_return true; }());
        QCOMPARE(m_stub->seen.size(), asked);
        m_stub->queue(200, page(0, 1, 1));
        test::awaited([&]() -> QCoro::Task<bool> { co_await n->search(u"  báo cáo "_s); co_return true; }());
        QCOMPARE(n->currentQuery(), u"báo cáo"_s);
        QCOMPARE(n->state().value().query, u"báo cáo"_s);
        // The trimmed text is sent as percent-encoded UTF-8, with a space as %20, and the search
        // starts again at page 0.
        QCOMPARE(m_stub->seen.last().query, "page=0&pageSize=30&q=b%C3%A1o%20c%C3%A1o"_ba);
        test::awaited([&]() -> QCoro::Task<bool> { co_await n->search(u"báo cáo"_s); co_return true; }());
        // One request for the first search and none for the same text without its outer blanks.
        QCOMPARE(m_stub->seen.size(), asked + 1);
    }

    void aSearchDuringLoadMoreDropsTheLatePage()
    {
        MyDocumentsNotifier *n = loaded(page(0, 30, 45));
        // From here answers wait in the order their requests arrived: the next page becomes number
        // 0 and the search number 1.
        m_stub->hold = true;
        m_stub->queue(200, page(30, 45, 45));
        n->loadMore();
        // The stub takes a queued answer when a request arrives, so the second answer is queued
        // only after the first request is in; otherwise the two could be swapped.
        QTRY_COMPARE(m_stub->heldCount(), 1);
        m_stub->queue(200, page(100, 102, 2));
        n->search(u"x"_s);
        QTRY_COMPARE(m_stub->heldCount(), 2);
        m_stub->release(1);
        QTRY_VERIFY(n->state().state() == AsyncValue<MyDocumentsState>::State::Data);
        // The late page carries d30 to d44. Appended now, they would mix documents from outside
        // the search with its two results.
        m_stub->release(0);
        QTRY_VERIFY(!n->isLoadingMore());
        QCOMPARE(ids(n->state().value()), (QStringList{u"d100"_s, u"d101"_s}));
        QCOMPARE(n->state().value().query, u"x"_s);
    }

    void twoSearchesAnsweredInReverseOrderShowTheLatest()
    {
        MyDocumentsNotifier *n = loaded(page(0, 3, 3));
        m_stub->hold = true;
        m_stub->queue(200, page(10, 11, 1));
        n->search(u"a"_s);
        QTRY_COMPARE(m_stub->heldCount(), 1);
        m_stub->queue(200, page(20, 21, 1));
        n->search(u"ab"_s);
        QTRY_COMPARE(m_stub->heldCount(), 2);
        m_stub->release(1);
        QTRY_VERIFY(n->state().state() == AsyncValue<MyDocumentsState>::State::Data);
        m_stub->release(0);
        // A dropped answer leaves nothing to wait for, so the test allows some time in which a
        // wrongly applied d10 would appear.
        QTest::qWait(100);
        QCOMPARE(ids(n->state().value()), QStringList{u"d20"_s});
        QCOMPARE(n->state().value().query, u"ab"_s);
    }

    void theActorIsNoneOnlyFor403_data()
    {
        QTest::addColumn<int>("status");
        // True when the provider must hold a value that is itself empty: known to be no actor, as
        // opposed to an error, where that is not known.
        QTest::addColumn<bool>("none");
        QTest::addColumn<QString>("error");
        QTest::newRow("403: not an ERP user") << 403 << true << QString();
        QTest::newRow("401: an error to retry") << 401 << false << u"Phiên đăng nhập hết hạn — mở lại app để đăng nhập."_s;
        QTest::newRow("500") << 500 << false << u"Không kết nối được máy chủ ERP."_s;
    }

    void theActorIsNoneOnlyFor403()
    {
        QFETCH(int, status);
        QFETCH(bool, none);
        QFETCH(QString, error);
        m_stub->queue(status, "{}");
        auto keep = m_container->listen<AsyncValue<std::optional<ErpActor>>>(erpActorProvider, [](const auto &) {});
        // Loading ends with a value or an error alike; the checks below tell which.
        QTRY_VERIFY(!m_container->read(erpActorProvider)->isLoading());
        const auto v = m_container->read(erpActorProvider);
        QCOMPARE(v->hasError(), !none);
        if (none)
            QVERIFY(v->hasValue() && !v->value().has_value());
        else
            QCOMPARE(v->error()->message, error);
    }

    void anotherUserReadsEverythingAfresh()
    {
        QCOMPARE(loaded(page(0, 2, 2))->state().value().documents.size(), 2);
        m_stub->queue(200, R"({"can_manage_all":true,"employee":{"id":"e1"}})");
        auto keepActor = m_container->listen<AsyncValue<std::optional<ErpActor>>>(erpActorProvider, [](const auto &) {});
        QTRY_VERIFY(m_container->read(erpActorProvider)->hasValue());
        // The next user's documents, and their refusal as an actor.
        m_stub->byPath.insert("/documents", test::ErpStub::Answer{200, page(0, 30, 40), {}});
        m_stub->byPath.insert("/me", test::ErpStub::Answer{403, R"({"error":{"message":"Không có quyền"}})", {}});
        // Set only if some provider has asked for the current user; without that the change below
        // would reach nobody.
        QVERIFY(g_user);
        g_user->become(u"u2"_s);
        QTRY_COMPARE(notifier()->state().value().documents.size(), 30);
        QTRY_VERIFY(!m_container->read(erpActorProvider)->isLoading());
        // The first user was an actor with an employee, so an empty value here can only come from
        // a new read.
        QVERIFY(!m_container->read(erpActorProvider)->value().has_value());
    }
};

} // namespace tst_document_providers

QTEST_GUILESS_MAIN(tst_document_providers::TestDocumentProviders)
#include "tst_document_providers.moc"
