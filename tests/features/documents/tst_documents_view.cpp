// The "/documents" page offscreen against the local backend and its ERP stand-in: the manager's four
// tabs, search, paging and selection driven by keyboard and mouse, names shown as typed, and the no-access
// view of an account without ERP rights. The grabs are kept as artefacts.
#include "app_view_fixture.h"
#include "app/secondary_windows.h"
#include "erp_stub.h"
#include "features/documents/erp/erp_documents_service.h"
#include "features/documents/page/documents_page_state.h"
#include "router/app_router.h"
#include "router/router_provider.h"

#include <QQuickItem>
#include <QRegularExpression>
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

private Q_SLOTS:
    void initTestCase() { QVERIFY(test::prepareAppViews(m_backend)); }
    void init()
    {
        QVERIFY(m_backend.resetData());
        QTest::failOnWarning(QRegularExpression(u"is not ready|outside its creation context|TypeError|ReferenceError|unavailable|Cannot"_s));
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
        QQuickWindow *w = start(u"an.nguyen"_s);
        QVERIFY(w);
        w->resize(1200, 800);
        DocumentsPageState *page = openPage(*m_app, w);
        QVERIFY(page);
        QTRY_COMPARE(page->access(), DocumentsPageState::Granted);
        QCOMPARE(page->tabTitles(), (QStringList{u"Tất cả"_s, u"Tài liệu"_s, u"Được chia sẻ"_s, u"Phân quyền"_s}));
        QVERIFY(test::isShown(find(w, u"documentsTabs"_s)));
        QTRY_VERIFY(test::isShown(find(w, u"documentsCreate"_s)));
        QVERIFY(!test::isShown(find(w, u"documentsBanner"_s)));

        // A name with markup is shown as typed.
        QVERIFY(test::awaited(ErpDocumentsService::instance()->createDocument(u"<b>x</b>"_s, u"doc"_s)).ok());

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
