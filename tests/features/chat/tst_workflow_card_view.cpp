// The demo chat of every workflow card as its reader sees it, offscreen against the local backend, in
// the light and dark themes (grabs kept as artefacts); the reader commits to a deadline and approves a
// leave request from the cards, which change at once.
#include "app/app_features.h"
#include "app/secondary_windows.h"
#include "app/startup.h"
#include "await_task.h"
#include "brand_fonts.h"
#include "config/deployment.h"
#include "devbackend_process.h"
#include "features/auth/providers/auth_controller.h"
#include "local_deployment.h"
#include "providers/theme_settings.h"
#include "quick_find.h"
#include "router/app_router.h"
#include "router/router_provider.h"
#include "services/backend/supabase_setup.h"
#include "state/provider_scope.h"
#include "test_env.h"
#include "warning_log.h"

#include <QDir>
#include <QQmlEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

Q_IMPORT_QML_PLUGIN(Kestrovane_AppPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_AuthPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_ChatPlugin)

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kCards = u"b0000000-0000-4000-8000-0000000000c0"_s;

// The shown texts of the cards on screen.
void cardTexts(QQuickItem *item, QSet<QString> &out)
{
    if (!item->isVisible())
        return;
    const QVariant t = item->property("text");
    if (t.isValid() && t.typeId() == QMetaType::QString && !t.toString().isEmpty())
        out << t.toString();
    for (QQuickItem *child : item->childItems())
        cardTexts(child, out);
}

// A shown item with that object name and text.
QQuickItem *findShown(QQuickItem *item, const QString &name, const QString &text)
{
    if (!item || !item->isVisible())
        return nullptr;
    if (item->objectName() == name && item->property("text").toString() == text && test::isShown(item))
        return item;
    for (QQuickItem *child : item->childItems())
        if (QQuickItem *hit = findShown(child, name, text))
            return hit;
    return nullptr;
}

} // namespace

class TestWorkflowCardView : public QObject
{
    Q_OBJECT

    test::DevBackendProcess m_backend;

    QQuickItem *find(QQuickWindow *w, const char *name) { return test::findItem(w->contentItem(), QString::fromLatin1(name)); }

    void grab(QQuickWindow *w, const QString &file)
    {
        QTest::qWait(300);
        const QImage image = w->grabWindow();
        QVERIFY(!image.isNull());
        test::saveArtifact(image, file);
    }

    // Scrolls the list until a shown item has that name and text; null when none does.
    QQuickItem *scrollTo(QQuickWindow *w, const QString &name, const QString &text)
    {
        QObject *list = find(w, "messageList");
        toOldest(list);
        QTest::qWait(100);
        for (int step = 0; step < 200; ++step) {
            if (QQuickItem *hit = findShown(w->contentItem(), name, text)) {
                // Clear of the header and the composer.
                const QPointF at = hit->mapToScene(QPointF(0, 0));
                if (at.y() > 80 && at.y() + hit->height() < w->height() - 120)
                    return hit;
            }
            if (!scrollDown(list, 60))
                break;
        }
        return nullptr;
    }

    // Shows the oldest rows, at the top of the list whichever way it is laid out. The list's own positioning
    // follows its place-keeping rules, so the view is moved by hand until the top stays reached (the rows
    // measured on the way move the origin).
    void toOldest(QObject *list)
    {
        for (int i = 0; i < 40 && !list->property("atYBeginning").toBool(); ++i) {
            list->setProperty("contentY", list->property("originY").toReal() - list->property("topMargin").toReal());
            QTest::qWait(40);
        }
    }

    // Moves the list by `px` towards its newest rows (at the bottom); false once there.
    bool scrollDown(QObject *list, qreal px)
    {
        if (list->property("atYEnd").toBool())
            return false;
        list->setProperty("contentY", list->property("contentY").toReal() + px);
        QTest::qWait(40);
        return true;
    }

    // Scrolls until the item is clear of the header and the composer.
    void bringIntoView(QQuickWindow *w, QObject *list, QQuickItem *item)
    {
        for (int i = 0; i < 20; ++i) {
            const QPointF at = item->mapToScene(QPointF(0, 0));
            if (at.y() > 80 && at.y() + item->height() < w->height() - 120)
                return;
            if (!scrollDown(list, 60))
                return;
        }
    }

    void click(QQuickWindow *w, QQuickItem *item)
    {
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(w, Qt::LeftButton, {}, centre.toPoint());
    }

private Q_SLOTS:
    void init() { test::failOnQmlFaults(); }

    void initTestCase()
    {
        installAppFeatures();
        test::initTestEnvironment();
        test::raiseLoggedQmlErrors();
        QQuickStyle::setStyle(u"Basic"_s);
        loadBrandFonts();
        QVERIFY(m_backend.start());
        Deployment d = builtInDeployment();
        d.backendUrl = test::withPort(d.backendUrl, m_backend.port());
        d.apiBaseUrl = test::withPort(d.apiBaseUrl, m_backend.port());
        setDeploymentForTesting(d);
        QSettings().clear();
        for (auto location : {QStandardPaths::AppDataLocation, QStandardPaths::AppLocalDataLocation})
            QDir(QStandardPaths::writableLocation(location)).removeRecursively();
    }

    void everyCardAndTwoAnswers()
    {
        StartupHooks hooks;
        hooks.initBackend = [] { return initSupabase(); };
        MainWindowApp app;
        QCoro::waitFor(app.start(hooks));
        QQuickWindow *w = app.window();
        QVERIFY(w);
        ProviderContainer &container = app.scope().container();
        AuthController *auth = container.read(authControllerProvider).get();
        QTRY_VERIFY(test::isShown(find(w, "loginPage")));
        const auto answer = test::awaitTask(auth->signIn(u"hoa.huynh"_s, u"kestrovane-demo"_s));
        QVERIFY(answer && !answer->has_value());
        QTRY_VERIFY(test::isShown(find(w, "appShell")));
        auto theme = container.read(themeModeProvider);
        AppRouter *router = container.read(routerProvider).get();

        w->resize(600, 1000);
        router->push(u"/chat/"_s + kCards);
        QTRY_VERIFY(test::isShown(find(w, "chatRoomPage")));
        QTRY_VERIFY(test::isShown(find(w, "workflowCardBubble")));
        QObject *list = find(w, "messageList");
        QTRY_VERIFY(list->property("count").toInt() >= 29);
        list->setProperty("followNewest", false); // as after the reader scrolled away
        QTest::qWait(300);

        // Every kind, from the oldest down, light then dark.
        QSet<QString> seen;
        for (const char *mode : {"light", "dark"}) {
            theme->setMode(QString::fromLatin1(mode));
            toOldest(list);
            QTest::qWait(300);
                for (int step = 0; step < 80; ++step) {
                cardTexts(find(w, "chatRoomPage"), seen);
                if (step % 2 == 0)
                    grab(w, u"workflow_cards_%1_%2.png"_s.arg(QString::fromLatin1(mode)).arg(step, 2, 10, QLatin1Char('0')));
                if (!scrollDown(list, w->height() * 0.35))
                    break;
            }
        }
        theme->setMode(u"light"_s);
        for (const QString &t : {u"GIAO NHIỆM VỤ"_s, u"NHẮC NHIỆM VỤ"_s, u"NHIỆM VỤ HOÀN THÀNH"_s, u"NHIỆM VỤ MỞ LẠI"_s,
                                 u"VIỆC CON ĐÃ CÓ NGƯỜI NHẬN"_s, u"TÀI LIỆU ĐƯỢC CHIA SẺ"_s, u"NHẮC HẠN NHIỆM VỤ"_s,
                                 u"NHIỆM VỤ QUÁ HẠN"_s, u"BÁO HOÀN THÀNH"_s, u"XIN GIA HẠN"_s, u"GIA HẠN"_s, u"ĐƠN XIN PHÉP"_s,
                                 u"BÀN GIAO CÔNG VIỆC"_s, u"LỜI MỜI"_s, u"LỊCH HẸN"_s, u"ĐỔI LỊCH"_s, u"HUỶ LỊCH"_s, u"BỎ 3 BUỔI"_s,
                                 u"MỞ LẠI BUỔI"_s, u"TRỰC NHẬT HÔM NAY"_s, u"CHỜ DUYỆT TRỰC NHẬT"_s, u"KẾT QUẢ TRỰC NHẬT"_s,
                                 u"XIN ĐỔI CA"_s, u"KẾT QUẢ ĐỔI CA"_s, u"QUẢN LÝ HUỶ BUỔI TRỰC"_s, u"THÊM VÀO TRỰC NHẬT"_s,
                                 u"ĐỔI LỊCH TRỰC"_s, u"HUỶ LỊCH TRỰC"_s, u"Tôi sẽ hoàn thành đúng hạn"_s, u"Xác nhận hoàn thành"_s,
                                 u"Xác nhận đã làm xong"_s, u"Chưa hoàn thành"_s, u"Mở lịch trực"_s, u"Mở sự kiện"_s, u"Mở đơn"_s,
                                 u"Kế hoạch quý II"_s, u"Khảo sát thị trường"_s, u"Tên sự kiện, Thời gian và Địa điểm đã thay đổi"_s})
            QVERIFY2(seen.contains(t), qPrintable(t));

        // The assignee commits to the deadline (the invitation's bar, above it, is left alone): the
        // pill takes the bar's place at once.
        QQuickItem *commit = scrollTo(w, u"cardHeadline"_s, u"Chốt danh sách khách mời"_s);
        QVERIFY(commit);
        QQuickItem *deadlineCard = commit;
        while (deadlineCard && deadlineCard->objectName() != u"actionCard")
            deadlineCard = deadlineCard->parentItem();
        QVERIFY(deadlineCard);
        commit = findShown(deadlineCard, u"cardBarButton"_s, u"Tôi sẽ hoàn thành đúng hạn"_s);
        QVERIFY(commit);
        bringIntoView(w, list, commit);
        click(w, commit);
        QTRY_VERIFY(findShown(deadlineCard, u"cardPillText"_s, u"✅ Đã cam kết đúng hạn"_s));
        QVERIFY(!findShown(deadlineCard, u"cardBarButton"_s, u"Tôi sẽ hoàn thành đúng hạn"_s));
        grab(w, u"workflow_cards_deadline_committed.png"_s);

        // The approver approves the leave request.
        QQuickItem *leaveCard = scrollTo(w, u"cardTitle"_s, u"ĐƠN XIN PHÉP"_s);
        while (leaveCard && leaveCard->objectName() != u"actionCard")
            leaveCard = leaveCard->parentItem();
        QVERIFY(leaveCard);
        QQuickItem *approve = findShown(leaveCard, u"cardBarButton"_s, u"Đồng ý"_s);
        QVERIFY(approve);
        bringIntoView(w, list, approve);
        click(w, approve);
        QTRY_VERIFY(findShown(leaveCard, u"cardPillText"_s, u"✅ Đã duyệt"_s));
        grab(w, u"workflow_cards_leave_approved.png"_s);

        // A card opens its record above the chat.
        QQuickItem *open = scrollTo(w, u"cardOpenButton"_s, u"Mở đơn"_s);
        QVERIFY(open);
        click(w, open);
        QTRY_VERIFY(router->currentPath().startsWith(u"/leaves/d0000000-0000-4000-8000-00000000c013"_s));
        router->pop();

        QCoro::waitFor(auth->signOut());
        QTRY_VERIFY(test::isShown(find(w, "loginPage")));
        shutdownSecondaryWindows();
    }
};

QTEST_MAIN(TestWorkflowCardView)
#include "tst_workflow_card_view.moc"
