// The ERP client over loopback: what each operation sends (verb, path, query, body, bearer), how every
// failure becomes its Vietnamese message, that ids and query values cannot change the request's shape,
// that the token never follows a redirect to another origin, and the local ERP stand-in's rules.
#include "config/deployment.h"
#include "devbackend_process.h"
#include "erp_stub.h"
#include "features/documents/erp/erp_documents_service.h"
#include "seed_ids.h"
#include "test_env.h"
#include "utils/clock.h"

#include <QCoro/QCoroTask>
#include <QJsonArray>
#include <QJsonDocument>
#include <QtTest>

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

// The text expected whenever the server gave no usable message of its own: no connection, a
// refused request, a wrong shape, or an error without text. A 401 without a message is the
// exception and has its own sentence.
const QString kGeneric = u"Không kết nối được máy chủ ERP."_s;

// Copies the current deployment and changes only the ERP fields. Plain http has to be allowed
// because the servers used here listen on loopback without TLS. The setting holds for the whole
// process, so init() applies it again before each test.
void useErpBase(const QString &base)
{
    Deployment d = deployment();
    d.erpBaseUrl = base;
    d.erpAllowHttp = true;
    setDeploymentForTesting(d);
}

// Read by the getter installed in initTestCase() each time that getter runs, so assigning it
// switches the user for the calls that follow. Empty stands for no session.
QString g_token;

// Comparing parsed objects makes the order of keys irrelevant. Text that is not a JSON object
// gives an empty object.
QJsonObject json(const QByteArray &body)
{
    return QJsonDocument::fromJson(body).object();
}

} // namespace

// Most tests follow one path: queue an answer on the stub, await one call of the service, then
// look at the result and at what the stub has seen. The service is a single shared instance, so
// whatever a test changes around it (token, deployment, clock) must be put back by init() or by
// the test itself. The last test replaces the stub with a running backend process.
class TestErpDocumentsService : public QObject
{
    Q_OBJECT

    ErpDocumentsService *erp() { return ErpDocumentsService::instance(); }

    // Runs one operation of the table by its name.
    Result<void> run(const QString &op)
    {
        // Drops the value and keeps the error, so that operations with different result types can
        // share one return type and one table.
        auto status = [](const auto &r) -> Result<void> { return r ? Result<void>() : Result<void>(r.error()); };
        if (op == u"documents"_s)
            return status(test::awaited(erp()->fetchDocuments(QString())));
        if (op == u"documents a"_s)
            return status(test::awaited(erp()->fetchDocuments(u"a"_s)));
        if (op == u"documents a+b&c page 2"_s)
            return status(test::awaited(erp()->fetchDocuments(u"a+b&c"_s, 2)));
        if (op == u"create"_s)
            return status(test::awaited(erp()->createDocument(u"Kế hoạch"_s, u"sheet"_s)));
        // The id holds characters that would change a URL if sent raw: slashes and dots would move
        // the path, and the question mark would start a query.
        if (op == u"rename"_s)
            return status(test::awaited(erp()->renameDocument(u"x/../y?z"_s, u"Mới"_s)));
        if (op == u"delete"_s)
            return status(test::awaited(erp()->deleteDocument(u"d#1"_s)));
        if (op == u"bulk delete"_s)
            return status(test::awaited(erp()->bulkDeleteDocuments({u"a"_s, u"b"_s})));
        if (op == u"permissions"_s)
            return status(test::awaited(erp()->fetchPermissions(u"d 1"_s)));
        if (op == u"share"_s)
            return status(test::awaited(erp()->shareToEmployees(u"d1"_s, {u"e1"_s, u"e2"_s}, u"writer"_s)));
        if (op == u"change role"_s)
            return status(test::awaited(erp()->changePermissionRole(u"p1"_s, u"commenter"_s)));
        if (op == u"revoke"_s)
            return status(test::awaited(erp()->revokePermission(u"p1"_s)));
        if (op == u"bulk revoke"_s)
            return status(test::awaited(erp()->bulkRevokePermissions({u"p1"_s})));
        if (op == u"bulk grant"_s)
            return status(test::awaited(erp()->bulkGrantToDocuments(u"e1"_s, {u"d1"_s}, u"reader"_s)));
        // Without an employee id the person is looked up by address, and the query must then carry
        // the email parameter alone.
        if (op == u"person documents by e-mail"_s)
            return status(test::awaited(erp()->fetchPersonDocuments(std::nullopt, u"a+b@x.vn"_s)));
        if (op == u"grantable"_s)
            return status(test::awaited(erp()->fetchGrantableDocuments(u"e 1"_s)));
        // Aborts the run, so a misspelt name in the table cannot pass as a success. As qFatal()
        // does not return, no return statement is needed after it.
        qFatal("unknown operation");
    }

private Q_SLOTS:
    void initTestCase()
    {
        test::initTestEnvironment();
        // The stub has to listen before init() runs for the first time, because init() takes the
        // base address from it.
        QVERIFY(m_stub.listen());
        // Installed once for the shared service. The lambda captures nothing and reads the global,
        // so later changes of the token need no new getter.
        erp()->setAccessTokenGetter([]() -> QCoro::Task<QString> { co_return QString(g_token); });
    }

    // Qt Test calls this before each test function and before each row of a data-driven one, so
    // every row starts with a token and an empty request log.
    void init()
    {
        g_token = u"tok-1"_s;
        m_stub.seen.clear();
        m_stub.hold = false;
        // Brings back the stub's address and the http permission after tests that pointed the
        // service elsewhere or withdrew that permission.
        useErpBase(m_stub.base());
    }

    void requestsHaveTheirShape_data()
    {
        QTest::addColumn<QString>("op");
        QTest::addColumn<QByteArray>("method");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<QByteArray>("query");
        QTest::addColumn<QByteArray>("body");
        // What the stub replies with. It is the smallest body the operation accepts, since a reply
        // of the wrong shape would turn the call into a failure.
        QTest::addColumn<QByteArray>("answer");
        const QByteArray v1 = "/erp/api/v1";
        // Pages count from 0 and hold 30 rows. An empty search leaves out the q parameter instead
        // of sending it empty.
        QTest::newRow("empty query: no q") << u"documents"_s << "GET"_ba << v1 + "/documents" << "page=0&pageSize=30"_ba << ""_ba << "{}"_ba;
        QTest::newRow("one letter") << u"documents a"_s << "GET"_ba << v1 + "/documents" << "page=0&pageSize=30&q=a"_ba << ""_ba << "{}"_ba;
        // "a+b&c" must arrive as a%2Bb%26c. A raw & would end q and start another parameter, and a
        // raw + is read as a space by many servers.
        QTest::newRow("plus and ampersand stay inside q")
            << u"documents a+b&c page 2"_s << "GET"_ba << v1 + "/documents" << "page=2&pageSize=30&q=a%2Bb%26c"_ba << ""_ba << "{}"_ba;
        QTest::newRow("create") << u"create"_s << "POST"_ba << v1 + "/documents" << ""_ba
                                << R"({"docType":"sheet","name":"Kế hoạch"})"_ba << R"({"id":"n1"})"_ba;
        // x/../y?z becomes x%2F..%2Fy%3Fz. With the slashes encoded, the dots are plain characters
        // inside one segment and cannot climb to a parent path.
        QTest::newRow("an id with slash, dots and ? is one segment")
            << u"rename"_s << "PATCH"_ba << v1 + "/documents/x%2F..%2Fy%3Fz" << ""_ba << R"({"name":"Mới"})"_ba << ""_ba;
        // A raw # would begin the fragment, which is not sent, and the request would then name the
        // document "d".
        QTest::newRow("an id with #") << u"delete"_s << "DELETE"_ba << v1 + "/documents/d%231" << ""_ba << ""_ba << ""_ba;
        QTest::newRow("bulk delete") << u"bulk delete"_s << "POST"_ba << v1 + "/documents/bulk-delete" << ""_ba
                                     << R"({"documentIds":["a","b"]})"_ba << "{}"_ba;
        QTest::newRow("permissions") << u"permissions"_s << "GET"_ba << v1 + "/documents/d%201/permissions" << ""_ba << ""_ba << "{}"_ba;
        QTest::newRow("share") << u"share"_s << "POST"_ba << v1 + "/documents/d1/permissions" << ""_ba
                               << R"({"employeeIds":["e1","e2"],"role":"writer"})"_ba << "{}"_ba;
        QTest::newRow("change role") << u"change role"_s << "PATCH"_ba << v1 + "/permissions/p1" << ""_ba
                                     << R"({"role":"commenter"})"_ba << ""_ba;
        QTest::newRow("revoke") << u"revoke"_s << "DELETE"_ba << v1 + "/permissions/p1" << ""_ba << ""_ba << ""_ba;
        QTest::newRow("bulk revoke") << u"bulk revoke"_s << "POST"_ba << v1 + "/permissions/bulk-revoke" << ""_ba
                                     << R"({"permissionIds":["p1"]})"_ba << "{}"_ba;
        QTest::newRow("bulk grant") << u"bulk grant"_s << "POST"_ba << v1 + "/documents/bulk-grant" << ""_ba
                                    << R"({"documentIds":["d1"],"employeeId":"e1","role":"reader"})"_ba << "{}"_ba;
        QTest::newRow("person documents by e-mail") << u"person documents by e-mail"_s << "GET"_ba
                                                    << v1 + "/access/person-documents" << "email=a%2Bb%40x.vn"_ba << ""_ba << "[]"_ba;
        // The space is sent as %20, not as +. A reply of null also counts as a success for this
        // operation.
        QTest::newRow("grantable") << u"grantable"_s << "GET"_ba << v1 + "/access/grantable" << "employeeId=e%201"_ba << ""_ba << "null"_ba;
    }

    void requestsHaveTheirShape()
    {
        QFETCH(QString, op);
        QFETCH(QByteArray, method);
        QFETCH(QByteArray, path);
        QFETCH(QByteArray, query);
        QFETCH(QByteArray, body);
        QFETCH(QByteArray, answer);
        // Queued before the call, because run() returns only once the reply has been handled.
        m_stub.queue(200, answer);
        const Result<void> r = run(op);
        QVERIFY2(r.ok(), qPrintable(r.ok() ? QString() : r.error().message));
        // Exactly one request: no retry and no extra lookup beforehand.
        QCOMPARE(m_stub.seen.size(), 1);
        const test::ErpStub::Seen &s = m_stub.seen.first();
        QCOMPARE(s.method, method);
        QCOMPARE(s.path, path);
        QCOMPARE(s.query, query);
        // An empty expectation means that no body at all may be sent, not even {}. Otherwise the
        // bodies are compared as JSON, so key order and spacing do not count.
        if (body.isEmpty())
            QVERIFY(s.body.isEmpty());
        else
            QCOMPARE(json(s.body), json(body));
        QCOMPARE(s.headers.value("authorization"), "Bearer tok-1"_ba);
    }

    void withoutSessionNoAuthorizationIsSent()
    {
        g_token.clear();
        m_stub.queue(200, R"({"connected":true})");
        const Result<IntegrationStatus> r = test::awaited(erp()->fetchIntegrationStatus());
        QVERIFY(r.ok() && r.value().connected);
        QCOMPARE(m_stub.seen.size(), 1);
        // The header must be missing altogether, not present with an empty bearer value.
        QVERIFY(!m_stub.seen.first().headers.contains("authorization"));
    }

    void anEmptyOrDotIdIsRefusedUnsent_data()
    {
        QTest::addColumn<QString>("id");
        // With an empty id the path would end at /documents/, which names the collection and not
        // one document.
        QTest::newRow("empty") << QString();
        // Dots need no percent-encoding, so escaping does not help here. URL handling resolves "."
        // and ".." as path steps, and the request would go to a parent path; hence the refusal
        // before sending.
        QTest::newRow("dot dot") << u".."_s;
        QTest::newRow("dot") << u"."_s;
    }

    void anEmptyOrDotIdIsRefusedUnsent()
    {
        QFETCH(QString, id);
        // No answer is queued, since the call has to fail without reaching the stub.
        const Result<void> r = test::awaited(erp()->deleteDocument(id));
        QVERIFY(!r.ok());
        QCOMPARE(r.error().message, kGeneric);
        QVERIFY(m_stub.seen.isEmpty());
    }

    void failuresMapToTheirMessage_data()
    {
        QTest::addColumn<int>("status");
        QTest::addColumn<QByteArray>("body");
        QTest::addColumn<QString>("message");
        QTest::addColumn<int>("reportedStatus");
        // An empty message counts as none, so the user sees the general text and not a blank line.
        QTest::newRow("500 with an empty message") << 500 << R"({"error":{"message":""}})"_ba << kGeneric << 500;
        QTest::newRow("403 with a message") << 403 << R"({"error":{"message":"Không có quyền"}})"_ba << u"Không có quyền"_s << 403;
        // A 401 without a message asks the user to sign in again. The next row shows that a
        // message from the server takes precedence over this text.
        QTest::newRow("401 without one") << 401 << ""_ba << u"Phiên đăng nhập hết hạn — mở lại app để đăng nhập."_s << 401;
        QTest::newRow("401 with one shows it") << 401 << R"({"error":{"message":"Hết phiên"}})"_ba << u"Hết phiên"_s << 401;
        QTest::newRow("error as text") << 400 << R"({"error":"x"})"_ba << kGeneric << 400;
        // The HTTP exchange succeeded but the body cannot be used. The call fails and still
        // reports the status that was received, 200.
        QTest::newRow("an array where an object is due") << 200 << "[]"_ba << kGeneric << 200;
        QTest::newRow("malformed JSON") << 200 << "{\"employee\":"_ba << kGeneric << 200;
    }

    void failuresMapToTheirMessage()
    {
        QFETCH(int, status);
        QFETCH(QByteArray, body);
        QFETCH(QString, message);
        QFETCH(int, reportedStatus);
        m_stub.queue(status, body);
        const Result<ErpActor> r = test::awaited(erp()->fetchMe());
        QVERIFY(!r.ok());
        QCOMPARE(r.error().message, message);
        QCOMPARE(r.error().httpStatus, reportedStatus);
    }

    void wrongShapesAreFailures_data()
    {
        QTest::addColumn<QByteArray>("body");
        QTest::newRow("rows not an array") << R"({"rows":5,"totalCount":1})"_ba;
        // One bad row fails the whole page. It is not skipped, so a caller does not get a
        // shortened list that looks complete.
        QTest::newRow("a row not an object") << R"({"rows":[1],"totalCount":1})"_ba;
        QTest::newRow("a bare text") << R"("ok")"_ba;
    }

    void wrongShapesAreFailures()
    {
        QFETCH(QByteArray, body);
        m_stub.queue(200, body);
        const Result<ErpDocumentPage> r = test::awaited(erp()->fetchDocuments(QString()));
        QVERIFY(!r.ok());
        QCOMPARE(r.error().message, kGeneric);
    }

    void aNonHttpsBaseIsNeverCalled()
    {
        Deployment d = deployment();
        // The address from init() stays http. Withdrawing the permission alone must stop the call
        // before a request leaves.
        d.erpAllowHttp = false;
        setDeploymentForTesting(d);
        const Result<ErpActor> r = test::awaited(erp()->fetchMe());
        QVERIFY(!r.ok());
        QCOMPARE(r.error().message, kGeneric);
        QVERIFY(m_stub.seen.isEmpty());
    }

    void theTokenDoesNotFollowARedirectToAnotherOrigin()
    {
        // The same host on another port is already a different origin.
        test::ErpStub other;
        QVERIFY(other.listen());
        m_stub.queue(test::ErpStub::Answer{302, {}, {{"Location", QStringLiteral("http://127.0.0.1:%1/erp/api/v1/me").arg(other.port()).toUtf8()}}});
        // A usable reply waits at the target, so a client that followed the redirect and accepted
        // the result would return success and fail the check below.
        other.queue(200, R"({"can_manage_all":true})");
        const Result<ErpActor> r = test::awaited(erp()->fetchMe());
        QVERIFY(!r.ok());
        QCOMPARE(r.error().message, kGeneric);
        // Leaves time for a late request to arrive before the log is read.
        QTest::qWait(50);
        // The log may well be empty. What counts is that no request that did arrive carries the
        // token.
        for (const test::ErpStub::Seen &s : other.seen)
            QVERIFY(!s.headers.contains("authorization"));
    }

    void aServerThatNeverAcceptsTimesOutAfterTwentySeconds()
    {
        // A listening socket whose queue is full: the connection never completes.
        QTcpServer full;
        full.setListenBacklogSize(0);
        QVERIFY(full.listen(QHostAddress::LocalHost, 0));
        QList<QTcpSocket *> fillers;
        // These connections take up the queue of a server that does not accept any, so that the
        // service's own attempt is left waiting.
        for (int i = 0; i < 4; ++i) {
            auto *s = new QTcpSocket(this);
            s->connectToHost(QHostAddress::LocalHost, full.serverPort());
            fillers.append(s);
        }
        QTest::qWait(200);
        useErpBase(QStringLiteral("http://127.0.0.1:%1/erp").arg(full.serverPort()));
        // Time now moves only through advance(), so twenty seconds can be tested without waiting
        // for them. The clock is installed before the request starts, so the time limit is counted
        // on it from the beginning.
        FakeClock clock;
        setClock(&clock);
        bool done = false;
        Result<ErpActor> result = Error::other(QString());
        auto task = [&]() -> QCoro::Task<> {
            result = co_await erp()->fetchMe();
            done = true;
        }();
        QTest::qWait(300);
        QVERIFY(!done);
        // 19 000 ms must not end the call, and the further 1 000 ms make 20 000 and must. The two
        // steps pin the limit from both sides.
        clock.advance(19'000);
        QTest::qWait(50);
        QVERIFY(!done);
        clock.advance(1'000);
        QTRY_VERIFY(done);
        // The fake clock is a local object, so the service must stop using it before this function
        // returns.
        setClock(nullptr);
        QCOMPARE(result.error().message, kGeneric);
        // Status 0 stands for no HTTP response at all, unlike the 200 reported for an unreadable
        // body.
        QCOMPARE(result.error().httpStatus, 0);
        qDeleteAll(fillers);
    }

    // The local ERP stand-in, as the app meets it.
    void theStandInServesItsUsersAndRefusesOutsiders()
    {
        test::DevBackendProcess backend;
        QVERIFY(backend.start());
        // Replaces the stub's address set by init(); from here on the calls reach the started
        // process on its own port.
        useErpBase(QStringLiteral("http://127.0.0.1:%1/erp").arg(backend.port()));

        g_token = backend.signIn(u"khanh.dang"_s, test::seed::kPassword);
        QVERIFY(!g_token.isEmpty());
        const Result<ErpActor> outsider = test::awaited(erp()->fetchMe());
        QVERIFY(!outsider.ok());
        // The sign-in worked and the token is valid, but this user has no place in the ERP. That
        // is 403, in contrast to the 401 for an unknown token at the end.
        QCOMPARE(outsider.error().httpStatus, 403);

        g_token = backend.signIn(u"binh.tran"_s, test::seed::kPassword);
        const Result<ErpActor> binh = test::awaited(erp()->fetchMe());
        QVERIFY(binh.ok());
        QVERIFY(!binh.value().canManageAll);
        QCOMPARE(binh.value().employeeId, std::optional<QString>(u"e-002"_s));
        // Not a manager: no access overview; not the owner: no rename or delete of another's document.
        QCOMPARE(test::awaited(erp()->fetchAccessPersons()).error().httpStatus, 403);
        QVERIFY(!test::awaited(erp()->deleteDocument(u"doc-an-02"_s)).ok());
        QVERIFY(!test::awaited(erp()->renameDocument(u"doc-an-01"_s, u"x"_s)).ok());
        // The same document that a single delete refuses. A bulk call succeeds as a whole and
        // counts the refusal in its result: 0 deleted, 1 failed.
        const Result<BulkDeleteResult> bulk = test::awaited(erp()->bulkDeleteDocuments({u"doc-an-02"_s}));
        QVERIFY(bulk.ok());
        QCOMPARE(bulk.value().deleted, 0);
        QCOMPARE(bulk.value().failed, 1);
        const Result<SharedWithMe> shared = test::awaited(erp()->fetchSharedWithMe());
        QVERIFY(shared.ok() && shared.value().linked);
        QCOMPARE(shared.value().items.size(), 1);
        QCOMPARE(shared.value().items.first().documentId, u"doc-an-01"_s);
        // His own permission on An's document: he reads it, so he is told he may not change it.
        QCOMPARE(test::awaited(erp()->changePermissionRole(u"perm-3"_s, u"writer"_s)).error().httpStatus, 403);

        // Someone who cannot read the document learns nothing of its permissions: as for an id that is none.
        g_token = backend.signIn(u"cuong.le"_s, test::seed::kPassword);
        // Two permissions of a document he cannot read and one id that does not exist must give
        // the same 404. A 403 for the first two would reveal that they exist.
        for (const QString &id : {u"perm-3"_s, u"perm-4"_s, u"perm-none"_s}) {
            QCOMPARE(test::awaited(erp()->changePermissionRole(id, u"writer"_s)).error().httpStatus, 404);
            QCOMPARE(test::awaited(erp()->revokePermission(id)).error().httpStatus, 404);
        }

        g_token = backend.signIn(u"an.nguyen"_s, test::seed::kPassword);
        const Result<ErpActor> an = test::awaited(erp()->fetchMe());
        QVERIFY(an.ok() && an.value().canManageAll);
        const Result<ErpDocumentPage> first = test::awaited(erp()->fetchDocuments(QString()));
        QVERIFY(first.ok());
        // A full page of 30 with a larger total shows that totalCount counts the documents beyond
        // the page as well. The total is kept to compare with after the deletion.
        QCOMPARE(first.value().rows.size(), 30);
        const qint64 total = first.value().totalCount;
        QVERIFY(total > 30);
        const Result<ErpDocument> made = test::awaited(erp()->createDocument(u"Biên bản họp"_s, u"doc"_s));
        QVERIFY(made.ok());
        // A name is a line: 300 characters at most, as the chat's names.
        QCOMPARE(test::awaited(erp()->createDocument(QString(301, u'b'), u"doc"_s)).error().httpStatus, 400);
        QCOMPARE(test::awaited(erp()->renameDocument(made.value().id, QString(301, u'b'))).error().httpStatus, 400);
        // 300 characters pass where 301 were refused, for creating and renaming alike, so the
        // limit itself is still allowed.
        QVERIFY(test::awaited(erp()->renameDocument(made.value().id, QString(300, u'b'))).ok());
        // Gives the document a name that the following search finds exactly once, accents and
        // space included.
        QVERIFY(test::awaited(erp()->renameDocument(made.value().id, u"Biên bản họp tháng 12"_s)).ok());
        const Result<ErpDocumentPage> found = test::awaited(erp()->fetchDocuments(u"tháng 12"_s));
        QVERIFY(found.ok());
        QCOMPARE(found.value().rows.size(), 1);
        QCOMPARE(found.value().rows.first().name, u"Biên bản họp tháng 12"_s);
        QVERIFY(test::awaited(erp()->deleteDocument(made.value().id)).ok());
        // The total is back at its first value, so the document made here is gone and the refused
        // creation left nothing behind.
        QCOMPARE(test::awaited(erp()->fetchDocuments(QString())).value().totalCount, total);
        const Result<QList<PersonAccess>> people = test::awaited(erp()->fetchAccessPersons());
        QVERIFY(people.ok() && !people.value().isEmpty());

        g_token = u"forged"_s;
        QCOMPARE(test::awaited(erp()->fetchMe()).error().httpStatus, 401);
    }

private:
    // Shared by all tests of the class. init() clears its request log, which lets tests read the
    // first entry as their own request.
    test::ErpStub m_stub;
};

QTEST_GUILESS_MAIN(TestErpDocumentsService)
#include "tst_erp_documents_service.moc"
