// The "/documents" page offscreen against the local backend and its ERP stand-in: the manager's four
// tabs, search, paging and selection driven by keyboard and mouse, names shown as typed, and the no-access
// view of an account without ERP rights. The grabs are kept as artefacts.
#include "app/secondary_windows.h"
#include "app_view_fixture.h"
#include "erp_stub.h"
#include "features/documents/erp/erp_documents_service.h"
#include "features/documents/page/documents_page_state.h"
#include "features/documents/share/document_share_state.h"
#include "features/documents/share/employee_picker_model.h"
#include "features/documents/share/person_access_state.h"
#include "router/app_router.h"
#include "router/router_provider.h"
#include "warning_log.h"
#include "widgets/toast_controller.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QQuickItem>
#include <QtTest>

using namespace kv;
using namespace Qt::Literals::StringLiterals;

class TestDocumentsView : public QObject
{
    Q_OBJECT
    test::DevBackendProcess m_backend;

    QQuickItem *find(QQuickWindow *w, const QString &name) { return test::findItem(w->contentItem(), name); }
    void grab(QQuickWindow *w, const QString &file)
    {
        QTest::qWait(300);
        const QImage image = w->grabWindow();
        QVERIFY(!image.isNull());
        test::saveArtifact(image, file);
    }
    void click(QQuickWindow *w, QQuickItem *item)
    {
        QVERIFY(item);
        const QPointF at = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(w, Qt::LeftButton, {}, at.toPoint());
    }
    // Types text into the focused field, one key event per letter (accented letters included).
    static void typeText(QQuickWindow *w, const QString &text)
    {
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(w, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(w, &release);
            QTest::qWait(20);
        }
    }
    DocumentsPageState *openPage(MainWindowApp &app, QQuickWindow *w)
    {
        AppRouter *router = app.scope().container().read(routerProvider).get();
        router->go(u"/documents"_s);
        if (!QTest::qWaitFor([&] { return test::isShown(find(w, u"documentsPage"_s)); }, 5000))
            return nullptr;
        return qobject_cast<DocumentsPageState *>(find(w, u"documentsPage"_s)->property("model").value<QObject *>());
    }

    std::unique_ptr<MainWindowApp> m_app;

    QQuickWindow *start(const QString &user)
    {
        m_app = std::make_unique<MainWindowApp>();
        return test::startSignedIn(*m_app, user);
    }

    // `user` signed in, with the documents page open in a wide window (`w`); null if either failed.
    DocumentsPageState *openWide(const QString &user, QQuickWindow *&w)
    {
        w = start(user);
        if (!w)
            return nullptr;
        w->resize(1200, 800);
        return openPage(*m_app, w);
    }

private Q_SLOTS:
    void initTestCase() { QVERIFY(test::prepareAppViews(m_backend)); }
    void init()
    {
        QVERIFY(m_backend.resetData());
        test::failOnQmlFaults();
    }
    void cleanup()
    {
        if (!m_app)
            return;
        if (AuthController *auth = m_app->scope().container().read(authControllerProvider).get())
            QCoro::waitFor(auth->signOut());
        QTRY_VERIFY(test::isShown(find(m_app->window(), u"loginPage"_s)));
        shutdownSecondaryWindows();
        m_app.reset();
    }

    void theManagerBrowsesSearchesAndSelects()
    {
        QQuickWindow *w = nullptr;
        DocumentsPageState *page = openWide(u"an.nguyen"_s, w);
        QVERIFY(page);
        QTRY_COMPARE(page->access(), DocumentsPageState::Granted);
        QCOMPARE(page->tabTitles(), (QStringList{u"Tất cả"_s, u"Tài liệu"_s, u"Được chia sẻ"_s, u"Phân quyền"_s}));
        QVERIFY(test::isShown(find(w, u"documentsTabs"_s)));
        QTRY_VERIFY(test::isShown(find(w, u"documentsCreate"_s)));
        QVERIFY(!test::isShown(find(w, u"documentsBanner"_s)));

        // A name with markup is shown as typed.
        QVERIFY(test::awaited(ErpDocumentsService::instance()->createDocument(u"<b>x</b>"_s, u"doc"_s)).ok());

        // A tab's list is made when the tab first shows.
        QVERIFY(find(w, u"documentRows0"_s));
        // A section header row makes its label and count, and none of a document row's parts.
        QTRY_VERIFY(test::findItem(find(w, u"documentRows0"_s), u"documentSection"_s));
        QQuickItem *section = test::findItem(find(w, u"documentRows0"_s), u"documentSection"_s);
        QCOMPARE(test::findItem(section, u"documentSectionLabel"_s)->property("text").toString(), u"TÀI LIỆU"_s);
        QVERIFY(!test::findItem(section, u"documentRowName"_s) && !test::findItem(section, u"documentRowMenu"_s));
        QCOMPARE(find(w, u"documentRows1"_s), nullptr);
        QCOMPARE(find(w, u"documentRows3"_s), nullptr);

        // "Tài liệu": 30 rows and the loading row, the rest when scrolled to the end.
        click(w, find(w, u"documentsTab1"_s));
        QTRY_COMPARE(page->currentKind(), DocumentsPageState::Mine);
        page->refresh(DocumentsPageState::Mine);
        auto *rows = find(w, u"documentRows1"_s);
        QVERIFY(rows);
        QTRY_COMPARE(rows->property("count").toInt(), 31);
        grab(w, u"documents_mine.png"_s);
        QMetaObject::invokeMethod(rows, "positionViewAtEnd");
        QTRY_COMPARE(rows->property("count").toInt(), 38);
        QQuickItem *markup = find(w, u"documentRow_doc-new-1"_s);
        QVERIFY(markup);
        QQuickItem *name = test::findItem(markup, u"documentRowName"_s);
        QVERIFY(name);
        QCOMPARE(name->property("text").toString(), u"<b>x</b>"_s);
        QCOMPARE(name->property("textFormat").toInt(), int(Qt::PlainText));

        // Search: typed into the field, applied once typing stops.
        QQuickItem *search = find(w, u"documentsSearch"_s);
        search->forceActiveFocus();
        typeText(w, u"tuần 1"_s);
        QTRY_COMPARE(page->appliedSearch(), u"tuần 1"_s);
        QTRY_COMPARE(rows->property("count").toInt(), 11); // weeks 1 and 10 to 19
        grab(w, u"documents_search.png"_s);

        // A long press starts selection; the bar counts; another tab ends it.
        QQuickItem *first = find(w, u"documentRow_doc-an-01"_s);
        QVERIFY(first);
        const QPoint at = first->mapToScene(QPointF(60, first->height() / 2)).toPoint();
        QTest::mousePress(w, Qt::LeftButton, {}, at);
        QTest::qWait(1000);
        QTest::mouseRelease(w, Qt::LeftButton, {}, at);
        QTRY_VERIFY(page->selecting());
        QVERIFY(test::isShown(find(w, u"documentsSelectionBar"_s)));
        QCOMPARE(find(w, u"documentsSelectedCount"_s)->property("text").toString(), u"1 đã chọn"_s);
        QVERIFY(!test::isShown(find(w, u"documentsCreate"_s)));
        grab(w, u"documents_selection.png"_s);
        page->setCurrentTab(0);
        QVERIFY(!page->selecting());

        // "Phân quyền": the people, searched by code.
        page->setCurrentTab(3);
        QCOMPARE(page->searchHint(), u"Tìm người theo tên, mã, phòng ban"_s);
        page->setSearchText(u"nv01"_s);
        QTRY_COMPARE(page->appliedSearch(), u"nv01"_s);
        QTRY_COMPARE(find(w, u"documentRows3"_s)->property("count").toInt(), 1);
        grab(w, u"documents_people.png"_s);
    }

private:
    // The sheet shown over the window, with its state, once its body is there.
    template<typename State>
    State *sheetState(QQuickWindow *w, const QString &body)
    {
        if (!QTest::qWaitFor([&] { return test::isShown(find(w, body)); }, 5000))
            return nullptr;
        return qobject_cast<State *>(find(w, u"stateSheetHost"_s)->property("state").value<QObject *>());
    }
    QStringList noticeRecipients()
    {
        QStringList out;
        const QJsonArray rows = m_backend.getAsService(u"/rest/v1/messages?select=group_id,metadata&sender_id=eq.a0000000-0000-4000-8000-000000000001"_s).toArray();
        for (const QJsonValue &v : rows) {
            if (v.toObject().value(u"metadata"_s).toObject().value(u"kind"_s).toString() != u"doc_share"_s)
                continue;
            for (const QJsonValue &mbr : m_backend.getAsService(u"/rest/v1/group_members?select=user_id&group_id=eq."_s
                                                                + v.toObject().value(u"group_id"_s).toString()).toArray())
                out << mbr.toObject().value(u"user_id"_s).toString();
        }
        return out;
    }

private Q_SLOTS:
    // From the keyboard the arrows choose the tab beside, and the focus goes with them.
    void theArrowsChooseTheTab()
    {
        QQuickWindow *w = nullptr;
        DocumentsPageState *page = openWide(u"an.nguyen"_s, w);
        QVERIFY(page);
        QTRY_COMPARE(page->access(), DocumentsPageState::Granted);
        QTRY_VERIFY(find(w, u"documentsTab0"_s));
        find(w, u"documentsTab0"_s)->forceActiveFocus(Qt::TabFocusReason);
        const auto focused = [&] { return w->activeFocusItem() ? w->activeFocusItem()->objectName() : QString(); };
        QTest::keyClick(w, Qt::Key_Right);
        QCOMPARE(page->currentKind(), DocumentsPageState::Mine);
        QCOMPARE(focused(), u"documentsTab1"_s);
        QVERIFY(find(w, u"documentsTab1"_s)->property("visualFocus").toBool());
        QTest::keyClick(w, Qt::Key_Left);
        QTest::keyClick(w, Qt::Key_Left); // the first tab stays the first
        QCOMPARE(page->currentKind(), DocumentsPageState::All);
        QCOMPARE(focused(), u"documentsTab0"_s);
    }

    // A row's "⋮" menu is made for that row when asked for: its entries act on that row, and the
    // menu is gone once closed.
    void aRowMenuActsOnItsRow()
    {
        QQuickWindow *w = nullptr;
        DocumentsPageState *page = openWide(u"an.nguyen"_s, w);
        QVERIFY(page);
        QTRY_COMPARE(page->access(), DocumentsPageState::Granted);
        page->setCurrentTab(1);
        // The row of the shown tab: every tab keeps a list of its own.
        const auto row = [&] { return test::findItem(find(w, u"documentRows1"_s), u"documentRow_doc-an-02"_s); };
        QTRY_VERIFY(row() && test::isShown(row()));
        QVERIFY(!find(w, u"documentMenuRename"_s)); // no row holds a menu until one is opened
        QVERIFY(test::findItem(row(), u"documentRowMenu"_s));
        QVERIFY(QMetaObject::invokeMethod(row(), "openMenu")); // what its "⋮" button does
        QTRY_VERIFY(test::isShown(find(w, u"documentMenuRename"_s)));
        QCOMPARE(test::isShown(find(w, u"documentMenuShare"_s)), page->canShare());
        QVERIFY(QMetaObject::invokeMethod(find(w, u"documentMenuRename"_s), "triggered"));
        QTRY_VERIFY(test::isShown(find(w, u"renameDocumentField"_s)));
        QCOMPARE(find(w, u"renameDocumentField"_s)->property("text").toString(), u"Báo cáo tuần 2"_s);
        QTRY_VERIFY(!find(w, u"documentMenuRename"_s));
        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_VERIFY(!test::isShown(find(w, u"renameDocumentField"_s)));
    }

    // The manager shares a document with two employees with the chat notice on: the picker replaces the
    // sheet's content on a wide window, the toast counts the two notices, and each lands in the direct
    // chat with the manager. Narrow, the sheet rises from the bottom.
    void theManagerSharesADocumentAndTellsThem()
    {
        QQuickWindow *w = nullptr;
        DocumentsPageState *page = openWide(u"an.nguyen"_s, w);
        QVERIFY(page);
        QTRY_COMPARE(page->access(), DocumentsPageState::Granted);
        QVERIFY(page->canShare());
        page->setCurrentTab(1);
        QTRY_VERIFY(find(w, u"documentRow_doc-an-02"_s));
        page->share(u"doc-an-02"_s);
        auto *s = sheetState<DocumentShareState>(w, u"documentShareSheet"_s);
        QVERIFY(s);
        QTRY_VERIFY(s->loaded());
        QCOMPARE(find(w, u"shareSheetTitle"_s)->property("text").toString(), u"Chia sẻ \"Báo cáo tuần 2\""_s);
        QVERIFY(test::isShown(find(w, u"shareNobody"_s)));
        QVERIFY(!test::isShown(find(w, u"shareRevokeMode"_s)));
        grab(w, u"documents_share_wide.png"_s);

        click(w, find(w, u"sharePickPeople"_s));
        QTRY_VERIFY(test::isShown(find(w, u"employeePicker"_s)));
        QTRY_VERIFY(find(w, u"pickerRow_e-002"_s));
        click(w, find(w, u"pickerRow_e-002"_s));
        click(w, find(w, u"pickerRow_e-003"_s));
        auto *picker = qobject_cast<EmployeePickerModel *>(find(w, u"employeePicker"_s)->property("picker").value<QObject *>());
        QVERIFY(picker);
        QTRY_COMPARE(picker->doneLabel(), u"Xong · đã chọn 2 người"_s);
        grab(w, u"documents_share_picker.png"_s);
        click(w, find(w, u"pickerDone"_s));
        QTRY_COMPARE(s->pickedCount(), 2);
        QTRY_VERIFY(test::isShown(find(w, u"shareSubmit"_s)));
        grab(w, u"documents_share_picked.png"_s);

        ToastController *toasts = ToastController::instance();
        click(w, find(w, u"shareSubmit"_s));
        QTRY_VERIFY_WITH_TIMEOUT(toasts->message().endsWith(u" · Đã nhắn tin cho 2 người"_s), 10000);
        QCOMPARE(toasts->message(), u"Đã chia sẻ cho 2 người · Google đã gửi mail mời đăng ký · Đã nhắn tin cho 2 người"_s);
        QTRY_COMPARE(s->permissions()->rowCount(), 2);
        QCOMPARE(s->pickedCount(), 0);
        QStringList recipients = noticeRecipients();
        recipients.removeAll(u"a0000000-0000-4000-8000-000000000001"_s);
        recipients.sort();
        QCOMPARE(recipients, (QStringList{u"a0000000-0000-4000-8000-000000000002"_s, u"a0000000-0000-4000-8000-000000000003"_s}));
        grab(w, u"documents_share_done.png"_s);
        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_VERIFY(!find(w, u"documentShareSheet"_s));

        // Narrow: a bottom sheet; the picker opens as a sheet of its own.
        w->resize(420, 800);
        page->share(u"doc-an-02"_s);
        s = sheetState<DocumentShareState>(w, u"documentShareSheet"_s);
        QVERIFY(s);
        QTRY_VERIFY(s->loaded());
        QTRY_VERIFY(test::isShown(find(w, u"shareRevokeMode"_s)));
        grab(w, u"documents_share_narrow.png"_s);
        click(w, find(w, u"shareRevokeMode"_s));
        QTRY_VERIFY(s->revokeMode());
        QVERIFY(!find(w, u"shareBulkRevoke"_s)->isEnabled());
        grab(w, u"documents_share_revoke_narrow.png"_s);
        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_VERIFY(!find(w, u"documentShareSheet"_s));
    }

    // A revoke in a person's sheet, then a dismissal that is not the sheet's x: the access tab is read
    // again and shows the new count.
    void aPersonSheetDismissedAfterARevokeRefreshesTheTab()
    {
        QQuickWindow *w = nullptr;
        DocumentsPageState *page = openWide(u"an.nguyen"_s, w);
        QVERIFY(page);
        QTRY_COMPARE(page->access(), DocumentsPageState::Granted);
        page->setCurrentTab(3);
        QTRY_VERIFY(find(w, u"documentRow_e-002"_s));
        QCOMPARE(find(w, u"documentRow_e-002"_s)->property("count").toInt(), 1);
        page->openPerson(u"e-002"_s);
        auto *s = sheetState<PersonAccessState>(w, u"personAccessSheet"_s);
        QVERIFY(s);
        QTRY_VERIFY(s->loaded());
        QCOMPARE(s->count(), 1);
        QVERIFY(test::isShown(find(w, u"personGrantMore"_s)));
        grab(w, u"documents_person.png"_s);

        click(w, find(w, u"personDocRevoke"_s));
        QTRY_VERIFY(test::isShown(find(w, u"confirmButton"_s)));
        QCOMPARE(find(w, u"confirmMessage"_s)->property("text").toString(), u"Thu hồi quyền của \"Trần Thị Bình\" trên \"Báo cáo tuần 1\"?"_s);
        click(w, find(w, u"confirmButton"_s));
        QTRY_VERIFY(s->changed());
        QTRY_VERIFY(test::isShown(find(w, u"personNoDocuments"_s)));
        QVERIFY(!test::isShown(find(w, u"personRevokeAll"_s)));
        grab(w, u"documents_person_empty.png"_s);
        // A tap outside the sheet, not its x.
        QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(30, 400));
        QTRY_VERIFY(!find(w, u"personAccessSheet"_s));
        QTRY_COMPARE(find(w, u"documentRow_e-002"_s)->property("count").toInt(), 0);
    }

    void anAccountWithoutErpRightsSeesWhy()
    {
        QQuickWindow *w = start(u"khanh.dang"_s);
        QVERIFY(w);
        DocumentsPageState *page = openPage(*m_app, w);
        QVERIFY(page);
        QTRY_COMPARE(page->access(), DocumentsPageState::NoAccess);
        QVERIFY(test::isShown(find(w, u"documentsNoAccess"_s)));
        QVERIFY(!test::isShown(find(w, u"documentsTabs"_s)));
        grab(w, u"documents_no_access.png"_s);
    }
};

QTEST_MAIN(TestDocumentsView)
#include "tst_documents_view.moc"
