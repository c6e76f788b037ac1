// The "/tasks" page of Kestrovane.Tasks offscreen, with its real views, state and actions against the local
// backend: the owner's walk (open a task, "Hoàn thành", find it under "Đã xong" with its entry in
// "Nhật ký", "Mở lại"), a fresh detail page per selection, crossing the 900 px width with the selection
// and the tab kept, a row's keys, hover and name for screen readers, the narrow list, the delete from the
// wide panel, and the detail as an assignee with the empty "Đã xong" tab. The grabs (light and dark, wide
// and narrow) are kept as test artefacts.
#include "brand_fonts.h"
#include "features/tasks/list/task_tile_view.h"
#include "features/tasks/models/task_list_model.h"
#include "providers/theme_settings.h"
#include "quick_find.h"
#include "state/provider_scope.h"
#include "task_actions_fixture.h"
#include "task_page_window.h"
#include "app_theme.h"
#include "test_env.h"
#include "views/provider_watch.h"
#include "warning_log.h"
#include "widgets/dialog_controller.h"
#include "widgets/toast_controller.h"

#include <QAccessible>
#include <QJsonObject>
#include <QPointer>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>

Q_IMPORT_QML_PLUGIN(Kestrovane_ViewsPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_InboxPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_TasksPlugin)

using namespace kv;
using namespace kv::test;
using namespace Qt::Literals::StringLiterals;

namespace {


QStringList buttonLabels(QQuickWindow &w)
{
    QStringList out;
    for (QQuickItem *b : named(w, u"statusActionButton"_s))
        out << b->property("label").toString() + (b->isEnabled() ? u""_s : u" (tắt)"_s);
    return out;
}

// The titles of the rows the shown list holds (a row taken away may leave its tile pooled for reuse,
// not drawn but still an item).
QStringList listed(QQuickWindow &w)
{
    QStringList out;
    QQuickItem *list = one(w, u"taskList"_s);
    auto *model = list ? qobject_cast<QAbstractItemModel *>(list->property("model").value<QObject *>()) : nullptr;
    for (int row = 0; model && row < model->rowCount(); ++row)
        out << model->data(model->index(row, 0), TaskListModel::TitleRole).toString();
    return out;
}

// Where a text is drawn, in scene coordinates, cut by the items above it that clip, up to `root`.
QRectF drawnRect(QQuickItem *text, QQuickItem *root)
{
    const qreal painted = qMin(text->property("paintedWidth").toReal(), qMax(text->width(), text->implicitWidth()));
    const int align = text->property("horizontalAlignment").toInt();
    const qreal x = align == Qt::AlignRight ? text->width() - painted : align == Qt::AlignHCenter ? (text->width() - painted) / 2 : 0;
    QRectF r = text->mapRectToScene(QRectF(x, 0, painted, text->height()));
    for (QQuickItem *i = text->parentItem(); i && i != root; i = i->parentItem())
        if (i->clip())
            r &= i->mapRectToScene(QRectF(0, 0, i->width(), i->height()));
    return r;
}

void collectTexts(QQuickItem *item, QList<QQuickItem *> &out)
{
    if (!item->isVisible() || item->opacity() <= 0)
        return;
    if (item->inherits("QQuickText") && !item->property("text").toString().isEmpty())
        out << item;
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children)
        collectTexts(child, out);
}

// What is wrong with the layout under `root`: a text drawn past its sides, or two texts drawn over each
// other; empty when nothing is.
QString layoutFault(QQuickItem *root)
{
    QList<QQuickItem *> texts;
    collectTexts(root, texts);
    const QRectF bounds = root->mapRectToScene(QRectF(0, 0, root->width(), root->height())).adjusted(-0.5, 0, 0.5, 0);
    QList<QRectF> drawn;
    for (QQuickItem *t : std::as_const(texts)) {
        const QRectF r = drawnRect(t, root);
        if (r.left() < bounds.left() || r.right() > bounds.right())
            return u"\"%1\" is drawn past the sides"_s.arg(t->property("text").toString());
        drawn << r;
    }
    for (qsizetype i = 0; i < drawn.size(); ++i)
        for (qsizetype j = i + 1; j < drawn.size(); ++j) {
            const QRectF both = drawn[i] & drawn[j];
            if (both.width() > 1 && both.height() > 1)
                return u"\"%1\" and \"%2\" overlap"_s.arg(texts[i]->property("text").toString(),
                                                          texts[j]->property("text").toString());
        }
    return {};
}

void click(QQuickWindow &w, QQuickItem *item)
{
    QVERIFY(item);
    QTest::mouseClick(&w, Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

} // namespace

class TestTasksPageView : public QObject
{
    Q_OBJECT

    TaskActionsFixture m;
    std::unique_ptr<PageWindow> m_page;

    ProviderContainer &container() { return m_page->scope.container(); }

    bool openAs(const QString &user, QSize size)
    {
        if (!m.fx.start(m.backend.baseUrl(), m.backend.anonKey(), user))
            return false;
        setClock(nullptr); // the page runs on real time, as in the app
        m_page = std::make_unique<PageWindow>();
        if (!m_page->show(QUrl(u"qrc:/Kestrovane/Tasks/list/TasksPage.qml"_s), size))
            return false;
        QObject::connect(&m_page->window, &QQuickWindow::widthChanged, m_page->page, [this](int w) { m_page->page->setWidth(w); });
        QObject::connect(&m_page->window, &QQuickWindow::heightChanged, m_page->page, [this](int h) { m_page->page->setHeight(h); });
        return QTest::qWaitFor([&] { return !named(m_page->window, u"taskTile"_s).isEmpty(); }, 15000);
    }

    void grab(const QString &file)
    {
        QTest::qWait(300);
        const QImage image = m_page->window.grabWindow();
        QVERIFY(!image.isNull());
        saveArtifact(image, file);
    }

    void grabLightAndDark(const QString &name)
    {
        grab(name + u"_light.png"_s);
        container().read(themeModeProvider)->setMode(u"dark"_s);
        grab(name + u"_dark.png"_s);
        container().read(themeModeProvider)->setMode(u"light"_s);
    }

private Q_SLOTS:
    void initTestCase()
    {
        useAuthAsCurrentUser();
        kv::test::initTestEnvironment();
        QQuickStyle::setStyle(u"Basic"_s);
        loadBrandFonts();
        QVERIFY(m.backend.start());
        ToastController::instance()->attachHost();
        DialogController *dialogs = DialogController::instance();
        dialogs->attachHost();
        connect(dialogs, &DialogController::confirmRequested, this,
                [dialogs](int id, const QVariantMap &request) {
                    QCOMPARE(request.value(u"title"_s).toString(), u"Xoá nhiệm vụ"_s);
                    dialogs->answerConfirm(id, true);
                });
    }
    void init()
    {
        test::failOnQmlFaults();
        QVERIFY(m.backend.resetData());
    }
    void cleanup()
    {
        m_page.reset();
        m.fx.tearDown();
    }

    // The owner's walk with the real page: open, close with "Hoàn thành", find it under "Đã xong" with its
    // entry in "Nhật ký", reopen it with "Mở lại".
    void ownerClosesAndReopensATask()
    {
        QVERIFY(openAs(u"an.nguyen"_s, QSize(1280, 800)));
        QQuickWindow &w = m_page->window;
        QVERIFY(textOf(one(w, u"noTaskSelected"_s)).contains(u"Chọn một nhiệm vụ để xem chi tiết"_s));
        QQuickItem *report = withText(w, u"taskTile"_s, u"Báo cáo quý I"_s);
        QVERIFY(report);
        QVERIFY(textOf(report).contains(u"Hôm nay"_s));
        QVERIFY(textOf(report).contains(u"Mình đã cập nhật số liệu tháng 3."_s));
        QVERIFY(isShown(findItem(report, u"assigneeCluster"_s)));
        QVERIFY(textOf(withText(w, u"taskTile"_s, u"Kiểm tra máy chủ"_s)).contains(u"Đã hết hạn"_s));
        grabLightAndDark(u"tasks_wide"_s);

        click(w, report);
        QTRY_COMPARE(one(w, u"taskTitle"_s)->property("text").toString(), u"Báo cáo quý I"_s);
        QVERIFY(report->property("selected").toBool());
        QTRY_COMPARE_WITH_TIMEOUT(buttonLabels(w), QStringList{u"Hoàn thành"_s}, 10000);
        QVERIFY(isShown(one(w, u"taskMenuButton"_s)));
        QVERIFY(!one(w, u"taskDetailBar"_s)); // embedded: no bar of its own
        QVERIFY(textOf(one(w, u"descriptionCard"_s)).contains(u"Tổng hợp số liệu doanh thu quý I."_s));
        QTRY_VERIFY_WITH_TIMEOUT(textOf(one(w, u"subtasksSection"_s)).contains(u"Chưa có công việc con"_s), 10000);
        QVERIFY(isShown(one(w, u"attachmentsSection"_s)));
        grabLightAndDark(u"task_detail_owner_wide"_s);

        click(w, one(w, u"statusActionButton"_s));
        QTRY_COMPARE_WITH_TIMEOUT(buttonLabels(w), QStringList{u"Mở lại"_s}, 10000);
        QVERIFY(one(w, u"taskTitle"_s)->property("font").value<QFont>().strikeOut());
        QTRY_VERIFY(!listed(w).contains(u"Báo cáo quý I"_s)); // gone from "Đang làm"
        click(w, one(w, u"statusTab_done"_s));
        QTRY_VERIFY(withText(w, u"taskTile"_s, u"Báo cáo quý I"_s));
        QVERIFY(isShown(one(w, u"taskDetailPage"_s)));
        click(w, one(w, u"detailTab1"_s));
        QTRY_VERIFY_WITH_TIMEOUT(withText(w, u"activityEntry"_s, u"Đang làm → Đã xong"_s), 10000);
        QVERIFY(textOf(withText(w, u"activityEntry"_s, u"Đang làm → Đã xong"_s)).contains(u"Đổi trạng thái"_s));
        QVERIFY(textOf(one(w, u"activityLog"_s)).contains(u"Nhật ký hoạt động"_s));
        grab(u"task_detail_activity.png"_s);

        click(w, one(w, u"statusActionButton"_s));
        QTRY_COMPARE_WITH_TIMEOUT(buttonLabels(w), QStringList{u"Hoàn thành"_s}, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(withText(w, u"activityEntry"_s, u"Đã xong → Đang làm"_s), 10000);
        QTRY_VERIFY(!listed(w).contains(u"Báo cáo quý I"_s)); // left "Đã xong"
        QCOMPARE(m.activity(taskId(2), u"status_change"_s).size(), 2);
    }

    void eachSelectionGetsAFreshPage()
    {
        QVERIFY(openAs(u"an.nguyen"_s, QSize(1280, 800)));
        QQuickWindow &w = m_page->window;
        click(w, withText(w, u"taskTile"_s, u"Kiểm tra máy chủ"_s));
        QTRY_COMPARE(one(w, u"taskTitle"_s)->property("text").toString(), u"Kiểm tra máy chủ"_s);
        const QPointer<QQuickItem> first = one(w, u"taskDetailPage"_s);
        click(w, withText(w, u"taskTile"_s, u"Báo cáo quý I"_s));
        QTRY_COMPARE(one(w, u"taskTitle"_s)->property("text").toString(), u"Báo cáo quý I"_s);
        QVERIFY(one(w, u"taskDetailPage"_s) != first.data());
        QTRY_VERIFY(first.isNull());
    }

    void crossingTheWidthKeepsSelectionAndTab()
    {
        QVERIFY(openAs(u"an.nguyen"_s, QSize(900, 800)));
        QQuickWindow &w = m_page->window;
        QVERIFY(isShown(one(w, u"tasksDesktopView"_s)));
        click(w, one(w, u"statusTab_done"_s));
        QTRY_VERIFY(withText(w, u"taskTile"_s, u"Cập nhật tài liệu hướng dẫn"_s));
        click(w, withText(w, u"taskTile"_s, u"Cập nhật tài liệu hướng dẫn"_s));
        QTRY_VERIFY(isShown(one(w, u"taskDetailPage"_s)));
        w.resize(899, 800);
        QTRY_VERIFY(isShown(one(w, u"tasksMobileView"_s)));
        QVERIFY(!one(w, u"tasksDesktopView"_s));
        QVERIFY(textOf(one(w, u"tasksAppBar"_s)).contains(u"Nhiệm vụ"_s));
        QVERIFY(isShown(one(w, u"systemNotifBell"_s)));
        QVERIFY(isShown(one(w, u"createTaskFab"_s)));
        QTRY_VERIFY(withText(w, u"taskTile"_s, u"Cập nhật tài liệu hướng dẫn"_s)); // still "Đã xong"
        QVERIFY(!one(w, u"taskDetailPage"_s));
        w.resize(900, 800);
        QTRY_VERIFY(isShown(one(w, u"tasksDesktopView"_s)));
        QTRY_COMPARE(one(w, u"taskTitle"_s)->property("text").toString(), u"Cập nhật tài liệu hướng dẫn"_s);
        QVERIFY(withText(w, u"taskTile"_s, u"Cập nhật tài liệu hướng dẫn"_s));
    }

    // A 960 px window beside the 200 px rail leaves the page 760 px: the list and the detail both keep a
    // usable width, and nothing in the detail is drawn over something else or past its sides (the tabs
    // and the header action, the property cells, a subtask with its assignee and due, a file card with a
    // long name).
    void theDetailBesideTheListOverlapsNothing()
    {
        const QString due = QDateTime::currentDateTimeUtc().addDays(3).toString(Qt::ISODate);
        QVERIFY(m.serviceWrite("POST", u"/rest/v1/task_checklist"_s,
                               QJsonObject{{u"task_id"_s, taskId(2)}, {u"title"_s, u"Gửi bản cuối cho phòng kế toán"_s},
                                           {u"done"_s, true}, {u"status"_s, u"done"_s}, {u"assignee_id"_s, seed::kBinhId},
                                           {u"due_date"_s, due}, {u"sort_order"_s, 1}})
                < 300);
        QVERIFY(m.serviceWrite("POST", u"/rest/v1/task_attachments"_s,
                               QJsonObject{{u"task_id"_s, taskId(2)}, {u"user_id"_s, seed::kAdminId},
                                           {u"file_name"_s, u"Bao-cao-doanh-thu-quy-I-ban-cuoi-cung-da-duyet.xlsx"_s},
                                           {u"file_size"_s, 48213}, {u"url"_s, u"https://files.example/bc.xlsx"_s}})
                < 300);
        QVERIFY(openAs(u"an.nguyen"_s, QSize(960, 800)));
        QQuickWindow &w = m_page->window;
        m_page->page->setWidth(760);
        click(w, withText(w, u"taskTile"_s, u"Báo cáo quý I"_s));
        QTRY_COMPARE_WITH_TIMEOUT(buttonLabels(w), QStringList{u"Xác nhận hoàn thành"_s}, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(one(w, u"subtaskRow"_s) && one(w, u"attachmentCard"_s), 10000);
        QVERIFY(one(w, u"taskSidebar"_s)->width() >= 300);
        QVERIFY(one(w, u"taskDetailPanel"_s)->width() >= 420);
        grab(u"task_detail_beside_rail.png"_s);
        for (const QString &name : {u"detailTopRow"_s, u"propertiesGrid"_s, u"subtaskRow"_s, u"attachmentCard"_s}) {
            QQuickItem *root = one(w, name);
            QVERIFY2(root, qPrintable(name));
            const QString fault = layoutFault(root);
            QVERIFY2(fault.isEmpty(), qPrintable(name + u": "_s + fault));
        }
    }

    // A row reads as a button named by its title, takes the keyboard focus with a ring around its card
    // and answers Return, tints under the mouse, and makes the people's cluster only for several people.
    void aRowAnswersKeysMouseAndReaders()
    {
        QVERIFY(openAs(u"an.nguyen"_s, QSize(1280, 800)));
        QQuickWindow &w = m_page->window;
        QQuickItem *row = withText(w, u"taskTile"_s, u"Kiểm tra máy chủ"_s);
        QVERIFY(row);
        QCOMPARE(QQmlProperty(row, u"Accessible.name"_s, qmlContext(row)).read().toString(), u"Kiểm tra máy chủ"_s);
        QCOMPARE(QQmlProperty(row, u"Accessible.role"_s, qmlContext(row)).read().toInt(), int(QAccessible::Button));

        const auto pixel = [&](QPointF at) { return w.grabWindow().pixelColor(row->mapToScene(at).toPoint()); };
        const auto near = [](const QColor &a, const QColor &b) {
            return qAbs(a.red() - b.red()) <= 8 && qAbs(a.green() - b.green()) <= 8 && qAbs(a.blue() - b.blue()) <= 8;
        };
        const QPointF ring(-1, row->height() / 2);
        const QColor brand = AppTheme::instance()->brand();
        QVERIFY(!near(pixel(ring), brand));
        row->forceActiveFocus(Qt::TabFocusReason);
        QTRY_VERIFY(near(pixel(ring), brand));
        QTest::keyClick(&w, Qt::Key_Return);
        QTRY_COMPARE(one(w, u"taskTitle"_s)->property("text").toString(), u"Kiểm tra máy chủ"_s);
        QVERIFY(row->property("selected").toBool());
        QTest::keyClick(&w, Qt::Key_Backtab);
        QVERIFY(w.activeFocusItem() != row);
        QTRY_VERIFY(!near(pixel(ring), brand));
        QTest::keyClick(&w, Qt::Key_Tab); // back to the row, as Tab reaches it
        QCOMPARE(w.activeFocusItem(), row);

        QQuickItem *other = withText(w, u"taskTile"_s, u"Báo cáo quý I"_s);
        QVERIFY(other);
        const QPointF blank(other->width() - 6, other->height() / 2);
        const QColor plain = w.grabWindow().pixelColor(other->mapToScene(blank).toPoint());
        QTest::mouseMove(&w, other->mapToScene(QPointF(other->width() / 2, other->height() / 2)).toPoint());
        QTRY_VERIFY(other->property("hovered").toBool());
        QTRY_VERIFY(w.grabWindow().pixelColor(other->mapToScene(blank).toPoint()) != plain);

        for (QQuickItem *tile : named(w, u"taskTile"_s)) {
            const int people = tile->property("tileText").value<TaskTileView>().peopleCount;
            QCOMPARE(findItem(tile, u"assigneeCluster"_s) != nullptr, people > 1);
        }
    }

    void narrowList()
    {
        QVERIFY(openAs(u"an.nguyen"_s, QSize(600, 900)));
        QQuickWindow &w = m_page->window;
        QVERIFY(isShown(one(w, u"tasksMobileView"_s)));
        QVERIFY(withText(w, u"taskTile"_s, u"Báo cáo quý I"_s));
        grabLightAndDark(u"tasks_narrow"_s);
    }

    void deleteFromTheWidePanelClearsTheSelection()
    {
        QVERIFY(openAs(u"an.nguyen"_s, QSize(1280, 800)));
        QQuickWindow &w = m_page->window;
        click(w, one(w, u"statusTab_done"_s));
        QTRY_VERIFY(withText(w, u"taskTile"_s, u"Kiểm kê thiết bị văn phòng"_s));
        click(w, withText(w, u"taskTile"_s, u"Kiểm kê thiết bị văn phòng"_s));
        QTRY_VERIFY(isShown(one(w, u"taskMenuButton"_s)));
        click(w, one(w, u"taskMenuButton"_s));
        QTRY_VERIFY(isShown(one(w, u"taskMenuDelete"_s)));
        QVERIFY(!one(w, u"taskMenuEdit"_s)); // a done task is not edited
        click(w, one(w, u"taskMenuDelete"_s));
        QTRY_VERIFY_WITH_TIMEOUT(isShown(one(w, u"noTaskSelected"_s)), 10000);
        QVERIFY(!m.storedTask(7).contains(u"id"_s));
        QTRY_VERIFY(!container().read(tasksProvider)->find(taskId(7)));
        QTRY_VERIFY(!listed(w).contains(u"Kiểm kê thiết bị văn phòng"_s));
        QVERIFY(listed(w).contains(u"Cập nhật tài liệu hướng dẫn"_s));
    }

    void asAnAssignee()
    {
        QVERIFY(openAs(u"binh.tran"_s, QSize(1280, 800)));
        QQuickWindow &w = m_page->window;
        click(w, withText(w, u"taskTile"_s, u"Báo cáo quý I"_s));
        QTRY_COMPARE_WITH_TIMEOUT(buttonLabels(w), QStringList{u"Báo đã xong"_s}, 10000);
        QVERIFY(!one(w, u"taskMenuButton"_s));
        grabLightAndDark(u"task_detail_assignee_wide"_s);
        click(w, one(w, u"statusTab_done"_s));
        QTRY_VERIFY(isShown(one(w, u"tasksEmpty"_s)));
        QVERIFY(textOf(one(w, u"tasksEmpty"_s)).contains(u"Không có nhiệm vụ nào"_s));
        QVERIFY(isShown(findItem(one(w, u"tasksEmpty"_s), u"createTaskButton"_s)));
        grab(u"tasks_wide_empty_done.png"_s);
    }
};

QTEST_MAIN(TestTasksPageView)
#include "tst_tasks_page_view.moc"
