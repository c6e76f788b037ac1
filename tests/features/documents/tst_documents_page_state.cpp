// The documents page's logic against a scripted ERP: the tabs each actor gets, the search applied 350 ms
// after the last keystroke, the selection and its bulk delete, the row actions' refusals and toasts.
#include "config/deployment.h"
#include "erp_stub.h"
#include "features/documents/erp/erp_documents_service.h"
#include "features/documents/page/document_sharing.h"
#include "features/documents/page/documents_page_state.h"
#include "test_env.h"
#include "utils/clock.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

// Each row has a creator's e-mail and a share count of 2, which the tests of the rows' subtitles
// look for.
QByteArray page(int from, int to, int total)
{
    QJsonArray rows;
    for (int i = from; i < to; ++i)
        rows.append(QJsonObject{{u"id"_s, u"d%1"_s.arg(i)}, {u"name"_s, u"Tài liệu %1"_s.arg(i)},
                                {u"created_by_email"_s, u"a@x.vn"_s}, {u"share_count"_s, 2}});
    return QJsonDocument(QJsonObject{{u"rows"_s, rows}, {u"totalCount"_s, total}}).toJson(QJsonDocument::Compact);
}

struct Toast
{
    QString message;
    bool error;
};

} // namespace

// Each test drives the page's state without any widgets: the three callbacks set in init() stand
// in for toasts, the confirmation dialog and the opening of links, and write down what they were
// given. open() sets the ERP's answers and attaches the page. Actions are then run as tasks to
// their end, and the result is read from the page, the noted toasts and the requests at the stub.
class TestDocumentsPageState : public QObject
{
    Q_OBJECT

    std::unique_ptr<test::ErpStub> m_stub;
    std::unique_ptr<ProviderContainer> m_container;
    std::unique_ptr<DocumentsPageState> m_page;
    QList<Toast> m_toasts;
    // What the confirmation answers. The callback reads it when asked, so a test can change it
    // after init().
    bool m_confirm = true;
    QList<QUrl> m_opened;

    // Counts by path ending and whatever the method, so "/documents" takes in "/me/documents" as
    // well. Tests interested in one more request compare with a count taken before.
    int requestsTo(const QByteArray &path) const
    {
        int n = 0;
        for (const auto &s : m_stub->seen)
            if (s.path.endsWith(path))
                ++n;
        return n;
    }

    // A page for an actor with these flags and documents, loaded.
    void open(const QByteArray &me, const QByteArray &documents = page(0, 3, 3), bool connected = true)
    {
        // Answers the test set before stay.
        const auto answer = [this](const QByteArray &path, test::ErpStub::Answer a) {
            // This is how a test overrides one answer: it inserts its own before calling open(),
            // which then fills in only the rest.
            if (!m_stub->byPath.contains(path))
                m_stub->byPath.insert(path, a);
        };
        answer("/me", {200, me, {}});
        answer("/integration/status", {200, connected ? R"({"connected":true})" : R"({"connected":false})", {}});
        answer("/documents", {200, documents, {}});
        // Needs its own entry: the path also ends in "/documents" and would otherwise be answered
        // with the user's own documents.
        answer("/me/documents", {200, R"({"linked":true,"items":[]})", {}});
        answer("/access/persons", {200, "[]", {}});
        // Attaching starts the requests, so the answers have to be in place by now.
        m_page->attach(m_container.get());
        QTRY_COMPARE(m_page->access(), DocumentsPageState::Granted);
        // Only the "Tài liệu" tab is waited for. Tests that look at another tab wait for that one
        // themselves.
        QTRY_COMPARE(m_page->mineTab()->status(), DocumentTab::Loaded);
    }

private Q_SLOTS:
    void initTestCase()
    {
        test::initTestEnvironment();
        ErpDocumentsService::instance()->setAccessTokenGetter([]() -> QCoro::Task<QString> { co_return u"t"_s; });
    }

    void init()
    {
        m_stub = std::make_unique<test::ErpStub>();
        QVERIFY(m_stub->listen());
        Deployment d = deployment();
        d.erpBaseUrl = m_stub->base();
        d.erpAllowHttp = true;
        setDeploymentForTesting(d);
        m_container = std::make_unique<ProviderContainer>();
        // Not attached yet, so a test can still set answers, or do without the ERP altogether as
        // refusedLinksUseTheErrorLook() does.
        m_page = std::make_unique<DocumentsPageState>();
        m_toasts.clear();
        m_opened.clear();
        m_confirm = true;
        m_page->toast = [this](const QString &m, bool error) { m_toasts.append({m, error}); };
        m_page->confirm = [this](QString, QString, QString) -> QCoro::Task<bool> { co_return m_confirm; };
        m_page->openUrl = [this](const QUrl &u) {
            m_opened.append(u);
            return true;
        };
    }

    void cleanup()
    {
        // Taken down in the reverse order of use: the page reads from the container, and the
        // container's providers talk to the stub.
        m_page.reset();
        m_container.reset();
        m_stub.reset();
    }

    void tabsFollowTheActor_data()
    {
        QTest::addColumn<QByteArray>("me");
        QTest::addColumn<QStringList>("tabs");
        // Where "Tài liệu" stands: first, unless an employee has "Tất cả" in front of it.
        QTest::addColumn<int>("docsIndex");
        // An actor with neither flag still gets the documents tab, so the list of tabs is never
        // empty in these rows.
        QTest::newRow("no employee, no manage") << R"({})"_ba << QStringList{u"Tài liệu"_s} << 0;
        QTest::newRow("employee and manage") << R"({"can_manage_all":true,"employee":{"id":"e1"}})"_ba
                                             << QStringList{u"Tất cả"_s, u"Tài liệu"_s, u"Được chia sẻ"_s, u"Phân quyền"_s} << 1;
        QTest::newRow("manage only") << R"({"can_manage_all":true})"_ba << QStringList{u"Tài liệu"_s, u"Phân quyền"_s} << 0;
        QTest::newRow("employee only") << R"({"employee":{"id":"e1"}})"_ba
                                       << QStringList{u"Tất cả"_s, u"Tài liệu"_s, u"Được chia sẻ"_s} << 1;
    }

    void tabsFollowTheActor()
    {
        QFETCH(QByteArray, me);
        QFETCH(QStringList, tabs);
        QFETCH(int, docsIndex);
        open(me);
        QCOMPARE(m_page->tabTitles(), tabs);
        QCOMPARE(m_page->docsTabIndex(), docsIndex);
        QCOMPARE(m_page->searchHint(), u"Tìm tài liệu theo tên"_s);
        if (tabs.last() == u"Phân quyền"_s) {
            // "Phân quyền" is the last tab whenever it is there. It lists people, so the search
            // hint changes and nothing can be created from it.
            m_page->setCurrentTab(int(tabs.size()) - 1);
            QCOMPARE(m_page->searchHint(), u"Tìm người theo tên, mã, phòng ban"_s);
            QVERIFY(!m_page->canCreate());
        }
        // Only a manager reads the access overview.
        QTest::qWait(50);
        QCOMPARE(requestsTo("/access/persons") > 0, tabs.contains(u"Phân quyền"_s));
    }

    void noAccessAndFailure_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<int>("access");
        QTest::addColumn<QString>("error");
        QTest::newRow("403") << 403 << int(DocumentsPageState::NoAccess) << QString();
        // A refusal is a state of its own without an error text, while any failure to find out
        // shows the message.
        QTest::newRow("500") << 500 << int(DocumentsPageState::Failed) << u"Không kết nối được máy chủ ERP."_s;
    }

    void noAccessAndFailure()
    {
        QFETCH(int, status);
        QFETCH(int, access);
        QFETCH(QString, error);
        m_stub->byPath.insert("/me", {status, "{}", {}});
        // Attached directly, as open() would wait for an access that is never granted here.
        m_page->attach(m_container.get());
        QTRY_COMPARE(int(m_page->access()), access);
        QCOMPARE(m_page->accessError(), error);
    }

    void bannerAndCreateWaitForTheIntegrationStatus()
    {
        // With the status unknown the page may neither claim a disconnected account nor offer to
        // create a document, so both stay off.
        m_stub->byPath.insert("/integration/status", {500, "{}", {}});
        open(R"({"employee":{"id":"e1"}})");
        QTest::qWait(50);
        QVERIFY(!m_page->showBanner());
        QVERIFY(!m_page->canCreate());
    }

    void aDisconnectedSystemAccountShowsTheBannerAndNoCreate()
    {
        open(R"({"employee":{"id":"e1"}})", page(0, 3, 3), false);
        QTRY_VERIFY(m_page->showBanner());
        QVERIFY(!m_page->canCreate());
    }

    void searchWaitsForTypingToStop()
    {
        FakeClock clock;
        // Set before the page is attached and the search begins, so the delay runs on this clock.
        // It is a local variable, hence the reset to null at the end.
        setClock(&clock);
        open(R"({})");
        const int before = requestsTo("/documents");
        m_page->setSearchText(u"b"_s);
        // By the third keystroke 400 ms have passed since the first, more than the delay, yet
        // nothing is applied: each change of the text starts the 350 ms again. They end 349 + 1 ms
        // after "báo".
        clock.advance(200);
        m_page->setSearchText(u"bá"_s);
        clock.advance(200);
        m_page->setSearchText(u"báo"_s);
        clock.advance(349);
        QCOMPARE(m_page->appliedSearch(), QString());
        clock.advance(1);
        QCOMPARE(m_page->appliedSearch(), u"báo"_s);
        // Just one request for three keystrokes; "b" and "bá" never reach the ERP.
        QTRY_COMPARE(requestsTo("/documents"), before + 1);
        QCOMPARE(m_stub->seen.last().query, "page=0&pageSize=30&q=b%C3%A1o"_ba);
        // A trailing blank changes nothing.
        m_page->setSearchText(u"báo "_s);
        // Longer than the delay, so the text is really taken up and found equal to the applied one
        // after trimming.
        clock.advance(400);
        QTest::qWait(50);
        QCOMPARE(requestsTo("/documents"), before + 1);
        setClock(nullptr);
    }

    void selectionEndsWithItsLastDocumentOrAnotherTab()
    {
        open(R"({"employee":{"id":"e1"}})");
        // For an employee the tabs start with "Tất cả", which puts "Tài liệu" at 1. Selecting
        // works only there.
        m_page->setCurrentTab(1);
        m_page->enterSelect(u"d1"_s);
        QVERIFY(m_page->selecting());
        QVERIFY(!m_page->canCreate());
        m_page->toggleDoc(u"d2"_s);
        QCOMPARE(m_page->selectedIds(), (QStringList{u"d1"_s, u"d2"_s}));
        m_page->toggleDoc(u"d1"_s);
        m_page->toggleDoc(u"d2"_s);
        // Taking out the last selected document ends the mode itself, so an empty selection never
        // stays open.
        QVERIFY(!m_page->selecting());
        m_page->enterSelect(u"d0"_s);
        m_page->setCurrentTab(0);
        QVERIFY(!m_page->selecting());
        // A long press elsewhere than "Tài liệu" starts nothing.
        m_page->enterSelect(u"d0"_s);
        QVERIFY(!m_page->selecting());
    }

    void bulkDeleteReportsItsCounts_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("answer");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<bool>("error");
        QTest::addColumn<bool>("stillSelecting");
        QTest::newRow("all deleted") << 200 << R"({"deleted":3,"failures":[]})"_ba << u"Đã xoá 3 tài liệu"_s << false << false;
        // A partial failure uses the error look but still ends the selection, because the ERP did
        // carry out the call.
        QTest::newRow("one failed") << 200 << R"({"deleted":2,"failures":[{"id":"d2"}]})"_ba << u"Đã xoá 2 tài liệu · 1 lỗi"_s
                                    << true << false;
        // Here nothing is known to be deleted, so the selection stays and the user can try again
        // without picking the documents anew.
        QTest::newRow("the call failed") << 500 << "{}"_ba << u"Không kết nối được máy chủ ERP."_s << true << true;
    }

    void bulkDeleteReportsItsCounts()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, answer);
        QFETCH(QString, toast);
        QFETCH(bool, error);
        QFETCH(bool, stillSelecting);
        open(R"({})");
        m_page->enterSelect(u"d0"_s);
        m_page->toggleDoc(u"d1"_s);
        m_page->toggleDoc(u"d2"_s);
        m_stub->byPath.insert("/bulk-delete", {status, answer, {}});
        test::awaited([&]() -> QCoro::Task<bool> { co_await m_page->bulkDeleteTask(); co_return true; }());
        QCOMPARE(m_toasts.size(), 1);
        QCOMPARE(m_toasts.first().message, toast);
        QCOMPARE(m_toasts.first().error, error);
        QCOMPARE(m_page->selecting(), stillSelecting);
        // Holds for the failed call too; a page left busy would be stuck.
        QVERIFY(!m_page->busy());
    }

    void aCancelledConfirmationSendsNothing()
    {
        open(R"({})");
        m_confirm = false;
        m_page->enterSelect(u"d0"_s);
        test::awaited([&]() -> QCoro::Task<bool> { co_await m_page->bulkDeleteTask(); co_return true; }());
        // The delete of a single document asks the same question and must stop at the same answer.
        test::awaited([&]() -> QCoro::Task<bool> { co_await m_page->deleteTask(u"d1"_s); co_return true; }());
        QCOMPARE(requestsTo("/bulk-delete"), 0);
        QCOMPARE(requestsTo("/documents/d1"), 0);
        QVERIFY(m_page->selecting());
    }

    void renamingToTheSameNameOrBlanksSendsNothing_data()
    {
        QTest::addColumn<QString>("name");
        // Without its outer blanks this is exactly the name page() gives to d1.
        QTest::newRow("same after trimming") << u"  Tài liệu 1 "_s;
        QTest::newRow("blanks") << u"   "_s;
    }

    void renamingToTheSameNameOrBlanksSendsNothing()
    {
        QFETCH(QString, name);
        open(R"({})");
        test::awaited([&]() -> QCoro::Task<bool> { co_await m_page->renameTask(u"d1"_s, name); co_return true; }());
        QCOMPARE(requestsTo("/documents/d1"), 0);
        QVERIFY(m_toasts.isEmpty());
    }

    void renameThenToast()
    {
        open(R"({})");
        // No standing answer ends in "/documents/d1", so the stub falls back to its 200 "{}",
        // which the page takes as success.
        test::awaited([&]() -> QCoro::Task<bool> { co_await m_page->renameTask(u"d1"_s, u" Mới "_s); co_return true; }());
        QCOMPARE(requestsTo("/documents/d1"), 1);
        QCOMPARE(m_toasts.size(), 1);
        QCOMPARE(m_toasts.first().message, u"Đã đổi tên tài liệu"_s);
        QVERIFY(!m_toasts.first().error);
    }

    void refusedLinksUseTheErrorLook_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("toast");
        QTest::newRow("none") << QString() << u"Tài liệu chưa có liên kết mở."_s;
        // Refused by its scheme before openUrl is called, so m_opened stays empty.
        QTest::newRow("javascript") << u"javascript:x"_s << u"Không mở được liên kết tài liệu."_s;
        // An empty toast marks the row in which the link is expected to open.
        QTest::newRow("good") << u"https://docs.google.com/document/d/1/edit"_s << QString();
    }

    void refusedLinksUseTheErrorLook()
    {
        QFETCH(QString, link);
        QFETCH(QString, toast);
        m_page->openLink(link);
        if (toast.isEmpty()) {
            QCOMPARE(m_opened.size(), 1);
            QVERIFY(m_toasts.isEmpty());
        } else {
            QVERIFY(m_opened.isEmpty());
            QCOMPARE(m_toasts.size(), 1);
            QCOMPARE(m_toasts.first().message, toast);
            QVERIFY(m_toasts.first().error);
        }
    }

    void rowsShowWhatThePartsSay()
    {
        open(R"({"employee":{"id":"e1"}})", page(0, 30, 45));
        // Replaces the empty list that open() has set, so it takes effect only with the refresh
        // below.
        m_stub->byPath.insert("/me/documents",
                              {200, R"({"linked":true,"items":[{"document_id":"d1","name":"Tài liệu 1"},{"document_id":"s1","name":"Ngoài"}]})", {}});
        m_page->refresh(DocumentsPageState::All);
        // A heading, 30 documents, the row for loading more (30 of 45 are loaded), a second
        // heading and one shared document: 34 rows, numbered 0 to 33.
        QTRY_COMPARE(m_page->allTab()->rows()->count(), 1 + 30 + 1 + 1 + 1);
        const QList<DocumentRow> &rows = m_page->allTab()->rows()->items();
        QCOMPARE(rows.at(0).name, u"TÀI LIỆU"_s);
        // The heading counts the documents loaded so far, not the total of 45.
        QCOMPARE(rows.at(0).count, 30);
        QCOMPARE(rows.at(31).kind, DocumentRowKind::LoadMore);
        QCOMPARE(rows.at(32).name, u"ĐƯỢC CHIA SẺ"_s);
        QCOMPARE(rows.at(33).id, u"s1"_s); // d1 is listed once, under "Tài liệu"
        // The item names neither a sharer nor a role, so the subtitle falls back to "không rõ" and
        // to the right to view.
        QCOMPARE(rows.at(33).subtitle, u"Từ không rõ · quyền Xem"_s);
        // Not a manager: no creator's e-mail.
        QCOMPARE(rows.at(1).subtitle, u"Tài liệu · 2 người"_s);
    }

    void bulkShareGoesThroughTheInstalledSheets_data()
    {
        QTest::addColumn<bool>("shared");
        QTest::newRow("something shared: selection ends") << true;
        QTest::newRow("nothing shared: selection stays") << false;
    }

    void bulkShareGoesThroughTheInstalledSheets()
    {
        QFETCH(bool, shared);
        open(R"({})");
        // Sharing is offered only once the sheets are installed.
        QVERIFY(!m_page->canShare());
        QStringList handed;
        documentSharing().shareDocument = [](QObject *, ErpDocument) -> QCoro::Task<> { co_return; };
        documentSharing().personAccess = [](QObject *, PersonAccess) -> QCoro::Task<bool> { co_return false; };
        documentSharing().shareDocuments = [&](QObject *, QList<ErpDocument> documents) -> QCoro::Task<bool> {
            for (const ErpDocument &d : documents)
                handed.append(d.id);
            co_return shared;
        };
        QVERIFY(m_page->canShare());
        m_page->enterSelect(u"d2"_s);
        // An id that is not among the loaded documents, as if its row had vanished after being
        // selected.
        m_page->toggleDoc(u"gone"_s);
        m_page->toggleDoc(u"d0"_s);
        test::awaited([&]() -> QCoro::Task<bool> { co_await m_page->bulkShareTask(); co_return true; }());
        // The hooks are process-wide and refer to this test's local variables. They are cleared
        // before the checks, since a failing check leaves the function at once.
        documentSharing() = DocumentSharing{};
        QCOMPARE(handed, (QStringList{u"d0"_s, u"d2"_s})); // in the list's order; ids no longer loaded left out
        QCOMPARE(m_page->selecting(), !shared);
    }

    // A share from the documents' list, single or bulk, reads the people's counts again.
    void sharingRereadsThePeoplesCounts_data()
    {
        QTest::addColumn<bool>("bulk");
        QTest::newRow("one document") << false;
        QTest::newRow("a selection") << true;
    }

    void sharingRereadsThePeoplesCounts()
    {
        QFETCH(bool, bulk);
        const auto persons = [](int count) {
            return QJsonDocument(QJsonArray{QJsonObject{{u"key"_s, u"e1"_s}, {u"name"_s, u"Lê Văn Cường"_s},
                                                        {u"doc_count"_s, count}}})
                .toJson(QJsonDocument::Compact);
        };
        // Inserted before open(), which therefore keeps it instead of its own empty list.
        m_stub->byPath.insert("/access/persons", {200, persons(1), {}});
        open(R"({"can_manage_all":true})");
        QTRY_COMPARE(m_page->accessTab()->status(), DocumentTab::Loaded);
        QCOMPARE(m_page->accessTab()->rows()->items().first().count, 1);

        // The sheet shares on the ERP: the person now holds one more.
        const auto share = [&] { m_stub->byPath.insert("/access/persons", {200, persons(2), {}}); };
        // The stub's answer changes only when the sheet runs, so a count of 2 proves that the
        // people were read again after the share and not before it.
        documentSharing().shareDocument = [&](QObject *, ErpDocument) -> QCoro::Task<> { share(); co_return; };
        documentSharing().shareDocuments = [&](QObject *, QList<ErpDocument>) -> QCoro::Task<bool> {
            share();
            co_return true;
        };
        documentSharing().personAccess = [](QObject *, PersonAccess) -> QCoro::Task<bool> { co_return false; };
        if (bulk) {
            m_page->enterSelect(u"d0"_s);
            test::awaited([&]() -> QCoro::Task<bool> { co_await m_page->bulkShareTask(); co_return true; }());
        } else {
            test::awaited([&]() -> QCoro::Task<bool> { co_await m_page->shareTask(u"d1"_s); co_return true; }());
        }
        documentSharing() = DocumentSharing{};
        QTRY_COMPARE(m_page->accessTab()->status(), DocumentTab::Loaded);
        // Waits for the value itself, because the tab may still count as loaded with the old rows
        // until the new answer is in.
        QTRY_COMPARE(m_page->accessTab()->rows()->items().first().count, 2);
    }

    void aManagerSeesTheCreator()
    {
        open(R"({"can_manage_all":true})");
        // The same row that rowsShowWhatThePartsSay() sees without the e-mail; only the right to
        // manage adds it.
        QCOMPARE(m_page->mineTab()->rows()->items().first().subtitle, u"Tài liệu · 2 người · a@x.vn"_s);
    }
};

QTEST_GUILESS_MAIN(TestDocumentsPageState)
#include "tst_documents_page_state.moc"
