// The sharing sheets' states against a scripted ERP (whose answers the test holds or fails) and the
// local backend for the chat notices: the share sheet's rows, role changes, revokes and summaries, a
// share whose inputs change while it runs, the bulk share, the person access sheet and its grant picker.
#include "erp_stub.h"
#include "share_fixture.h"
#include "test_env.h"

#include "config/deployment.h"
#include "features/documents/erp/erp_documents_service.h"
#include "features/documents/share/bulk_share_state.h"
#include "features/documents/share/document_share_state.h"
#include "features/documents/share/person_access_state.h"

#include <QJsonDocument>

namespace tst_share_sheets {

using namespace kv;
using namespace kv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// One toast as the recording seam caught it. Tests read both the text and the error flag, because
// a partly failed action differs from a full success in its look as well as in its words.
struct Toast
{
    QString message;
    bool error = false;
};

// Builds a person to pick. The id, name and work e-mail flag are set and every other field keeps
// its default.
DirectoryEmployee employee(const QString &id, const QString &name)
{
    DirectoryEmployee e;
    e.id = id;
    e.name = name;
    e.hasWorkEmail = true;
    return e;
}

// The link is derived from the id, so d1 and d2 get different addresses while the type is the same
// for all.
ErpDocument document(const QString &id, const QString &name)
{
    ErpDocument d;
    d.id = id;
    d.name = name;
    d.docType = u"sheet"_s;
    d.webViewLink = u"https://docs.google.com/s/"_s + id;
    return d;
}

// Holds the two shapes a permission can have: p1 belongs to an employee and carries a name, while
// p2 is known by its e-mail alone. Tests rely on these ids and on this order.
const QByteArray kPerms = R"({"synced":true,"perms":[
  {"id":"p1","employee_id":"e-002","employee_name":"Trần Thị Bình","email":"binh@x.vn","role":"reader"},
  {"id":"p2","email":"doi.tac@example.com","role":"writer"}]})";

// Turns a task without a result into one that yields true, so that awaitTask has a value to hand
// back. The task is a by-value parameter, so it lives in this coroutine's frame until it is done.
QCoro::Task<bool> finished(QCoro::Task<> task)
{
    co_await std::move(task);
    co_return true;
}

// Runs a step of a sheet to its end.
bool ran(QCoro::Task<> task)
{
    // An empty optional means awaitTask got no value from the wrapper, so QVERIFY(ran(...)) fails
    // on a step that did not reach its end.
    return awaitTask(finished(std::move(task))).has_value();
}

} // namespace

class TestShareSheets : public QObject
{
    Q_OBJECT
    ShareFixture m;
    // Made anew in init() and dropped in cleanup(), so the recorded requests, fixed answers and
    // queued answers of one test cannot reach the next.
    std::unique_ptr<ErpStub> m_stub;
    QList<Toast> m_toasts;

    // Counts the recorded requests by method and by the end of the path. Matching the end lets
    // "/permissions" count the shares of several documents together, while "/permissions/p1" and
    // "/permissions/bulk-revoke" stay out of that count.
    int requests(const QByteArray &method, const QByteArray &pathEnd) const
    {
        int n = 0;
        for (const auto &s : m_stub->seen)
            n += s.method == method && s.path.endsWith(pathEnd) ? 1 : 0;
        return n;
    }
    // Searches from the newest request back, so an earlier call to the same path does not hide the
    // latest one. Without a match the result is an empty object, and the caller's comparison with
    // a real value then fails.
    QJsonObject lastBody(const QByteArray &method, const QByteArray &pathEnd) const
    {
        for (qsizetype i = m_stub->seen.size() - 1; i >= 0; --i)
            if (m_stub->seen[i].method == method && m_stub->seen[i].path.endsWith(pathEnd))
                return QJsonDocument::fromJson(m_stub->seen[i].body).object();
        return {};
    }
    // Replaces the sheet's outward calls: toasts are collected in m_toasts and each confirmation
    // is answered with yes at once, so revokes run through without a dialog.
    template<typename S>
    void seams(S *s)
    {
        s->toast = [this](const QString &message, bool error) { m_toasts.append({message, error}); };
        // For GrantDocsState the assignment is discarded at compile time, so this template does
        // not require that type to have a confirm member.
        if constexpr (!std::is_same_v<S, GrantDocsState>)
            s->confirm = [](QString, QString, QString) -> QCoro::Task<bool> { co_return true; };
    }
    // Sets the answer before load() asks for it, then returns without waiting. Callers must wait
    // for loaded() before they read rows or start an action.
    std::unique_ptr<DocumentShareState> shareSheet(const QByteArray &perms = kPerms)
    {
        m_stub->byPath.insert("/documents/d1/permissions", {200, perms, {}});
        auto s = std::make_unique<DocumentShareState>(document(u"d1"_s, u"Báo cáo quý"_s));
        seams(s.get());
        s->load();
        return s;
    }

private Q_SLOTS:
    void initTestCase()
    {
        initTestEnvironment();
        QVERIFY(m.backend.start());
        // The service is reached through a shared instance, so the getter is set once here and
        // serves every test.
        ErpDocumentsService::instance()->setAccessTokenGetter([]() -> QCoro::Task<QString> { co_return u"t"_s; });
    }
    void init()
    {
        QVERIFY(m.backend.resetData());
        QVERIFY(m.signIn(u"an.nguyen"_s));
        m_stub = std::make_unique<ErpStub>();
        QVERIFY(m_stub->listen());
        Deployment d = deployment();
        // Each test has a new stub, so the deployment must be pointed at the new base address
        // every time. The override comes after listen() and before any sheet is made.
        d.erpBaseUrl = m_stub->base();
        d.erpAllowHttp = true;
        setDeploymentForTesting(d);
        m_toasts.clear();
    }
    // Qt Test runs this after a failed test too, and the test's local sheets are already destroyed
    // by then.
    void cleanup()
    {
        m_stub.reset();
        m.tearDown();
    }

    void rowsRolesAndRevokes()
    {
        // Uses the same two people as kPerms but with synced false, to show that role changes and
        // revokes do not depend on that flag.
        auto s = shareSheet(R"({"synced":false,"perms":[
          {"id":"p1","employee_id":"e-002","employee_name":"Trần Thị Bình","email":"binh@x.vn","role":"reader"},
          {"id":"p2","email":"doi.tac@example.com","role":"writer"}]})");
        QTRY_VERIFY(s->loaded());
        QVERIFY(!s->synced());
        // Two permissions give one id: p2 has no employee_id and so adds nothing to the list.
        QCOMPARE(s->alreadyGrantedIds(), QStringList{u"e-002"_s});
        // Reads the model again on each call, so the same lambda shows the state before and after
        // a change.
        const auto row = [&](int i, const char *key) { return s->permissions()->rows().at(i).value(QString::fromLatin1(key)); };
        QCOMPARE(row(0, "name").toString(), u"Trần Thị Bình"_s);
        QCOMPARE(row(0, "email").toString(), u"binh@x.vn"_s);
        // Without a name the e-mail is the name, shown once.
        QCOMPARE(row(1, "name").toString(), u"doi.tac@example.com"_s);
        QCOMPARE(row(1, "email").toString(), QString());
        QCOMPARE(row(1, "roleLabel").toString(), u"Chỉnh sửa"_s);

        // The role it has already: nothing is sent. Another one: sent, the row changes, no reload.
        QVERIFY(ran(s->changeRoleTask(u"p1"_s, u"reader"_s)));
        QCOMPARE(requests("PATCH", "/permissions/p1"), 0);
        // The baseline is taken after the call that sends nothing. If the real change below
        // reloaded the list, the count would go past it.
        const int loads = requests("GET", "/documents/d1/permissions");
        QVERIFY(ran(s->changeRoleTask(u"p1"_s, u"writer"_s)));
        QCOMPARE(lastBody("PATCH", "/permissions/p1").value(u"role"_s).toString(), u"writer"_s);
        QCOMPARE(row(0, "roleLabel").toString(), u"Chỉnh sửa"_s);
        QCOMPARE(requests("GET", "/documents/d1/permissions"), loads);

        // Unsynced, a revoke still works: the row goes and the toast names the person.
        QVERIFY(ran(s->revokeTask(u"p2"_s)));
        // Of p1 and p2 only p1 is left, so the checks on row 0 further down still look at the same
        // person.
        QCOMPARE(s->permissions()->rowCount(), 1);
        QCOMPARE(m_toasts.last().message, u"Đã thu hồi quyền của \"doi.tac@example.com\""_s);
        QVERIFY(!m_toasts.last().error);

        // A failed role change uses the error look and leaves the row.
        m_stub->queue(500, R"({"error":{"message":"Không đổi được vai trò"}})");
        QVERIFY(ran(s->changeRoleTask(u"p1"_s, u"commenter"_s)));
        QCOMPARE(m_toasts.last().message, u"Không đổi được vai trò"_s);
        QVERIFY(m_toasts.last().error);
        // The role is still the writer set earlier, not the refused commenter, so a failure leaves
        // the last accepted role on show.
        QCOMPARE(row(0, "role").toString(), u"writer"_s);
    }

    // Marks live for one stay in revoke mode. Leaving the mode clears them, so coming back cannot
    // revoke people who were marked earlier.
    void revokeModeStartsEmptyEachTime()
    {
        auto s = shareSheet();
        QTRY_VERIFY(s->loaded());
        s->toggleRevokeMode();
        QCOMPARE(s->revokeCount(), 0);
        s->toggleMarked(u"p1"_s);
        s->toggleMarked(u"p2"_s);
        QCOMPARE(s->revokeCount(), 2);
        s->toggleRevokeMode();
        QVERIFY(!s->revokeMode());
        QCOMPARE(s->revokeCount(), 0);
        s->toggleRevokeMode();
        QCOMPARE(s->revokeCount(), 0);
        // The mark is also part of the row's data, so it has to be cleared there as well as in the
        // count.
        QVERIFY(!s->permissions()->rows().at(0).value(u"marked"_s).toBool());
        // Nothing chosen: the bulk revoke sends nothing.
        QVERIFY(ran(s->bulkRevokeTask()));
        // The confirm seam would have said yes, so it is the empty choice that stops the request.
        QCOMPARE(requests("POST", "/permissions/bulk-revoke"), 0);
    }

    // Each row pairs the server's summary with the full toast. Parts whose field is missing from
    // the summary are left out, and the remaining ones are joined with " · " in a fixed order.
    void shareSummaries_data()
    {
        QTest::addColumn<QByteArray>("summary");
        QTest::addColumn<bool>("notify");
        QTest::addColumn<QString>("toast");
        QTest::addColumn<bool>("error");
        // anyNotified speaks of Google's own mail, so that part appears even with the chat switch
        // off.
        QTest::newRow("notify off") << QByteArray(R"({"granted":1,"skippedExisting":1,"anyNotified":true})") << false
                                    << u"Đã chia sẻ cho 1 người · 1 đã có quyền · Google đã gửi mail mời đăng ký"_s << false;
        // The last part counts the people told, not the new grants: one was granted and one had
        // access already, yet both picked people get a notice, hence 2.
        QTest::newRow("notify on") << QByteArray(R"({"granted":1,"skippedExisting":1,"anyNotified":true})") << true
                                   << u"Đã chia sẻ cho 1 người · 1 đã có quyền · Google đã gửi mail mời đăng ký · Đã nhắn tin cho 2 người"_s
                                   << false;
        // Two people without an e-mail and one entry in failures give "2 thiếu email · 1 lỗi". The
        // failure turns on the error look although the request itself succeeded.
        QTest::newRow("failures") << QByteArray(R"({"granted":0,"skippedNoEmail":2,"failures":[{"name":"x"}]})") << false
                                  << u"Đã chia sẻ cho 0 người · 2 thiếu email · 1 lỗi"_s << true;
    }
    void shareSummaries()
    {
        QFETCH(QByteArray, summary);
        QFETCH(bool, notify);
        QFETCH(QString, toast);
        QFETCH(bool, error);
        auto s = shareSheet();
        QTRY_VERIFY(s->loaded());
        s->setPicked({employee(u"e-002"_s, u"Bình"_s), employee(u"e-003"_s, u"Cường"_s)});
        s->setNotify(notify);
        // The share's answer, then the reload's.
        m_stub->byPath.remove("/documents/d1/permissions");
        // The POST and the GET that follows it use the same path, so one fixed answer could not
        // serve both. The queue hands out the summary first and the list second.
        m_stub->queue(200, summary);
        m_stub->queue(200, kPerms);
        QVERIFY(ran(s->shareTask()));
        QCOMPARE(m_toasts.size(), 1);
        QCOMPARE(m_toasts.first().message, toast);
        QCOMPARE(m_toasts.first().error, error);
        // The picked list is emptied in all three cases, even when nobody was granted, because the
        // server did answer the share.
        QCOMPARE(s->pickedCount(), 0);
        QVERIFY(!s->sharing());
        QVERIFY(s->loaded());
        // Two people were picked, so the switch decides between two notices in the backend and
        // none.
        QCOMPARE(m.notices().size(), notify ? 2 : 0);
    }

    // The ids, the role and the switch of the moment the share starts are used for every call and for
    // the notice; only those people leave the picked list.
    void changesDuringAShareApplyToTheNextOne()
    {
        auto s = shareSheet();
        QTRY_VERIFY(s->loaded());
        s->setPicked({employee(u"e-002"_s, u"Bình"_s)});
        // Holding starts after the list has loaded; otherwise the sheet's first read would be held
        // as well.
        m_stub->hold = true;
        // Starts the share without waiting for it, unlike shareTask(), so that the test can act
        // while it runs.
        s->share();
        // Once one request is held, the share has already sent its ids and role, and the changes
        // below come too late for it.
        QTRY_COMPARE(m_stub->heldCount(), 1);
        s->setRole(u"writer"_s);
        s->setNotify(false);
        s->setPicked({employee(u"e-002"_s, u"Bình"_s), employee(u"e-003"_s, u"Cường"_s)});
        // Must be switched off before the release: the requests that follow the answer would
        // otherwise be held in turn and sharing() would not end.
        m_stub->hold = false;
        m_stub->release(0);
        QTRY_VERIFY(!s->sharing());
        const QJsonObject sent = lastBody("POST", "/documents/d1/permissions");
        QCOMPARE(sent.value(u"role"_s).toString(), u"reader"_s);
        QCOMPARE(sent.value(u"employeeIds"_s).toArray(), QJsonArray{u"e-002"_s});
        // The switch is off by now, yet one notice was sent, and it names the reader role: both
        // were taken when the share began.
        const QJsonArray notices = m.notices();
        QCOMPARE(notices.size(), 1);
        QCOMPARE(notices.first().toObject().value(u"metadata"_s).toObject().value(u"role_label"_s).toString(), u"Xem"_s);
        // e-002 was picked again during the share and still leaves the list, as its id was part of
        // the running share. The newly added e-003 stays.
        QCOMPARE(s->pickedIds(), QStringList{u"e-003"_s});
    }

    // Closes the sheet while its request is still unanswered; the late answer must then cause
    // neither a toast nor a notice.
    void closingDuringAShareStaysSilent()
    {
        auto s = shareSheet();
        QTRY_VERIFY(s->loaded());
        s->setPicked({employee(u"e-002"_s, u"Bình"_s)});
        m_stub->hold = true;
        s->share();
        QTRY_COMPARE(m_stub->heldCount(), 1);
        s->close();
        m_stub->release(0);
        // There is no event to wait for when nothing should happen, so the test gives the late
        // answer a fixed time to do harm.
        QTest::qWait(200);
        QVERIFY(m_toasts.isEmpty());
        QCOMPARE(m.notices().size(), 0);
    }

    void bulkShareReachesEveryDocument()
    {
        BulkShareState s({document(u"d1"_s, u"Một"_s), document(u"d2"_s, u"Hai"_s), document(u"d3"_s, u"Ba"_s)});
        seams(&s);
        QCOMPARE(s.title(), u"Chia sẻ 3 tài liệu"_s);
        QSignalSpy shared(&s, &BulkShareState::shared);
        s.setPicked({employee(u"e-002"_s, u"Bình"_s), employee(u"e-003"_s, u"Cường"_s)});
        s.setNotify(false);
        QVERIFY(ran(s.shareTask()));
        // One POST goes out per document, carrying both people: three requests, not six.
        QCOMPARE(requests("POST", "/permissions"), 3);
        QCOMPARE(m_toasts.size(), 1);
        QCOMPARE(m_toasts.first().message, u"Đã chia sẻ 3 tài liệu cho 2 người"_s);
        QVERIFY(!m_toasts.first().error);
        // The signal marks the end of the whole run, so three documents still give one.
        QCOMPARE(shared.size(), 1);

        // With the switch on: one notice per person listing all three documents.
        m_toasts.clear();
        s.setPicked({employee(u"e-002"_s, u"Bình"_s), employee(u"e-003"_s, u"Cường"_s)});
        s.setNotify(true);
        QVERIFY(ran(s.shareTask()));
        QCOMPARE(m_toasts.first().message, u"Đã chia sẻ 3 tài liệu cho 2 người · Đã nhắn tin cho 2 người"_s);
        const QJsonArray notices = m.notices();
        QCOMPARE(notices.size(), 2);
        // Two notices with three documents each, instead of six notices with one document each.
        for (const QJsonValue &n : notices)
            QCOMPARE(n.toObject().value(u"metadata"_s).toObject().value(u"docs"_s).toArray().size(), 3);
    }

    // The documents are shared in order and the first failure ends the run: d1 succeeds, d2 fails
    // and d3 is not sent.
    void bulkShareStopsAtAFailingDocument()
    {
        BulkShareState s({document(u"d1"_s, u"Một"_s), document(u"d2"_s, u"Hai"_s), document(u"d3"_s, u"Ba"_s)});
        seams(&s);
        QSignalSpy shared(&s, &BulkShareState::shared);
        s.setPicked({employee(u"e-002"_s, u"Bình"_s)});
        m_stub->queue(200, R"({"granted":1})");
        // The body has no error message, so the toast falls back to the general text about the
        // server not being reached.
        m_stub->queue(500, "{}");
        QVERIFY(ran(s.shareTask()));
        QCOMPARE(requests("POST", "/permissions"), 2);
        QCOMPARE(m_toasts.size(), 1);
        QCOMPARE(m_toasts.first().message, u"Không kết nối được máy chủ ERP."_s);
        QVERIFY(m_toasts.first().error);
        QVERIFY(!s.sharing());
        // The picked person stays so that the share can be tried again. Although d1 was granted,
        // the run as a whole gives neither the shared signal nor a notice.
        QCOMPARE(s.pickedCount(), 1);
        QCOMPARE(shared.size(), 0);
        QCOMPARE(m.notices().size(), 0);
    }

    // With employeeId left empty the sheet asks by its key, the e-mail, and offers no granting.
    void aPersonWithoutAnEmployeeIdIsReadByEmail()
    {
        PersonAccess p;
        p.key = u"doi.tac@example.com"_s;
        p.name = u"doi.tac@example.com"_s;
        m_stub->byPath.insert("/access/person-documents", {200, "[]", {}});
        PersonAccessState s(p);
        seams(&s);
        s.load();
        QTRY_VERIFY(s.loaded());
        QVERIFY(!s.canGrant());
        // The @ must arrive percent-encoded as %40 in the query.
        QCOMPARE(m_stub->seen.last().query, QByteArray("email=doi.tac%40example.com"));
        QCOMPARE(s.count(), 0);
    }

    void revokesMarkTheSheetChanged()
    {
        PersonAccess p;
        p.key = u"e-002"_s;
        p.employeeId = u"e-002"_s;
        p.name = u"Trần Thị Bình"_s;
        p.status = u"former"_s;
        // Builds the entries p1 to p5, of which the last is trashed. None has a role, and the
        // subtitle checked below then reads "Xem".
        QByteArray five = "[";
        for (int i = 1; i <= 5; ++i)
            five += (i > 1 ? "," : "") + QStringLiteral(R"({"permission_id":"p%1","name":"Tài liệu %1","email":"binh@x.vn","trashed":%2})")
                                             .arg(i).arg(i == 5 ? u"true"_s : u"false"_s).toUtf8();
        five += "]";
        m_stub->byPath.insert("/access/person-documents", {200, five, {}});
        PersonAccessState s(p);
        seams(&s);
        s.load();
        QTRY_VERIFY(s.loaded());
        QVERIFY(s.former());
        // Granting depends on the employee id and stays possible for a former employee.
        QVERIFY(s.canGrant());
        QCOMPARE(m_stub->seen.last().query, QByteArray("employeeId=e-002"));
        // Row 4 is p5, the trashed document, whose title gets the added "(đã xoá)".
        QCOMPARE(s.documents()->rows().at(4).value(u"title"_s).toString(), u"Tài liệu 5 (đã xoá)"_s);
        QCOMPARE(s.documents()->rows().at(0).value(u"subtitle"_s).toString(), u"Quyền Xem · binh@x.vn"_s);
        QVERIFY(!s.changed());

        // Four revoked and one failed account for the five rows. The fixed answer for the list
        // stays as it was, so the reload shows five again.
        m_stub->byPath.insert("/permissions/bulk-revoke", {200, R"({"revoked":4,"failures":[{"id":"p3"}]})", {}});
        const int loads = requests("GET", "/access/person-documents");
        QVERIFY(ran(s.revokeAllTask()));
        QCOMPARE(m_toasts.last().message, u"Đã thu hồi 4 quyền · 1 lỗi"_s);
        QVERIFY(m_toasts.last().error);
        QCOMPARE(requests("GET", "/access/person-documents"), loads + 1);
        // One failure does not undo the four revokes, so the sheet still counts as changed.
        QVERIFY(s.changed());
        QVERIFY(!s.busy());

        // Revoking the last row leaves the empty list.
        m_stub->byPath.insert("/access/person-documents", {200, R"([{"permission_id":"p9","name":"Cuối","email":"b@x.vn"}])", {}});
        // Needs a sheet of its own: the first one is already marked as changed and could not show
        // that a single revoke sets the mark.
        PersonAccessState last(p);
        seams(&last);
        last.load();
        QTRY_VERIFY(last.loaded());
        QVERIFY(ran(last.revokeOneTask(u"p9"_s)));
        // The stub would still list p9 if asked, so a count of zero shows that the row was taken
        // out without reading the list again.
        QCOMPARE(last.count(), 0);
        QVERIFY(last.changed());
        QCOMPARE(m_toasts.last().message, u"Đã thu hồi quyền trên \"Cuối\""_s);
    }

    void grantPickerChoosesAndTells()
    {
        m_stub->byPath.insert("/access/grantable", {200, R"([{"id":"g1","name":"Kế hoạch","doc_type":"doc","has_access":true},
            {"id":"g2","name":"Bảng lương","doc_type":"sheet"},{"id":"g3","name":"Báo cáo"}])", {}});
        // Of the three documents g1 is already open to the person, which leaves g2 and g3 as
        // selectable.
        GrantDocsState s(u"e-002"_s);
        seams(&s);
        QSignalSpy granted(&s, &GrantDocsState::granted);
        s.load();
        QTRY_VERIFY(s.loaded());
        QCOMPARE(s.selectableCount(), 2);
        s.toggle(u"g1"_s); // already open to them: not selectable
        QCOMPARE(s.selectedCount(), 0);
        // The search ignores the Vietnamese marks: "bang" finds "Bảng lương" and neither of the
        // other two.
        s.setQuery(u"bang"_s);
        QCOMPARE(s.documents()->rowCount(), 1);
        // With a search active this selects what is listed, so g2 is chosen and the hidden g3 is
        // not.
        s.toggleAll();
        QCOMPARE(s.selectedCount(), 1);
        s.setQuery(QString());
        // Without the search both selectable rows count again, and one of two is not all.
        QVERIFY(!s.allSelected());
        // From a partial choice this completes the selection rather than clearing it: g2 stays and
        // g3 joins.
        s.toggleAll();
        QCOMPARE(s.selectedCount(), 2);
        m_stub->queue(200, R"({"granted":2})");
        QVERIFY(ran(s.grantTask()));
        // The ids go out in list order and without g1. The extra brackets keep the commas inside
        // the braces from splitting the macro's arguments.
        QCOMPARE(lastBody("POST", "/documents/bulk-grant").value(u"documentIds"_s).toArray(), (QJsonArray{u"g2"_s, u"g3"_s}));
        QCOMPARE(m_toasts.last().message, u"Đã cấp 2 tài liệu · Đã nhắn tin báo"_s);
        QVERIFY(!m_toasts.last().error);
        QCOMPARE(granted.size(), 1);
        const QJsonArray notices = m.notices();
        QCOMPARE(notices.size(), 1);
        // The grantable answer holds no links, so the notice has none to pass on. A missing url
        // and an empty one both pass this check.
        for (const QJsonValue &d : notices.first().toObject().value(u"metadata"_s).toObject().value(u"docs"_s).toArray())
            QCOMPARE(d.toObject().value(u"url"_s).toString(), QString());

        // Everything already open: nothing to choose.
        m_stub->byPath.insert("/access/grantable", {200, R"([{"id":"g1","name":"Kế hoạch","has_access":true}])", {}});
        GrantDocsState all(u"e-002"_s);
        all.load();
        QTRY_VERIFY(all.loaded());
        QCOMPARE(all.selectableCount(), 0);
        // With nothing selectable, zero chosen of zero must not be shown as everything chosen.
        QVERIFY(!all.allSelected());
        QCOMPARE(all.selectedCount(), 0);
    }
};

} // namespace tst_share_sheets

// Runs without a GUI application, as the states are tested without any windows.
QTEST_GUILESS_MAIN(tst_share_sheets::TestShareSheets)
#include "tst_share_sheets.moc"
