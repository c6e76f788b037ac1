// The detail sections offscreen in the real tasks page against the local backend, as a person walks them:
// an assignee asks for "+1 ngày" with a reason through the sheet, then the owner approves and the new due
// shows under "Hạn chót". The grabs are kept as test artefacts.
#include "brand_fonts.h"
#include "features/tasks/sections/extension_request_form.h"
#include "quick_find.h"
#include "state/provider_scope.h"
#include "task_actions_fixture.h"
#include "task_page_window.h"
#include "test_env.h"
#include "views/provider_watch.h"
#include "warning_log.h"
#include "widgets/dialog_controller.h"
#include "widgets/toast_controller.h"

#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickStyle>
#include <QQuickWindow>

// The QML modules are linked statically, and a static plugin has to be imported by name or the
// engine will not find its module.
Q_IMPORT_QML_PLUGIN(Kestrovane_ViewsPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_InboxPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_TasksPlugin)

namespace tst_task_sections_view {

using namespace kv;
using namespace kv::test;
using namespace Qt::Literals::StringLiterals;

namespace {

// Clicks the middle of the item, mapped to window coordinates. A missing item fails the test, but
// the QVERIFY returns only from this helper and not from its caller.
void click(QQuickWindow &w, QQuickItem *item)
{
    QVERIFY(item);
    QTest::mouseClick(&w, Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
}

} // namespace

// Works the way a person would, by clicks on items found by their names, and then checks the texts
// shown, the toast and the stored data. Each sign-in builds a new fixture session and a new window
// through openTask().
class TestTaskSectionsView : public QObject
{
    Q_OBJECT

    TaskActionsFixture m;
    // Replaced at each sign-in. References to its window end with it, and it is released before
    // the fixture's tearDown().
    std::unique_ptr<PageWindow> m_page;
    // The real sheet, so the request passes through its form and not through a scripted answer.
    TaskExtensionSheet m_sheet;

    // Signs in, shows the tasks page and opens the task by its tile. It returns false at the first
    // step that fails, so that the caller's QVERIFY can stop the test.
    bool openTask(const QString &user, const QString &title)
    {
        if (!m.fx.start(m.backend.baseUrl(), m.backend.anonKey(), user))
            return false;
        setClock(nullptr);
        m_page = std::make_unique<PageWindow>();
        if (!m_page->show(QUrl(u"qrc:/Kestrovane/Tasks/list/TasksPage.qml"_s), QSize(1280, 900)))
            return false;
        QQuickWindow &w = m_page->window;
        if (!QTest::qWaitFor([&] { return withText(w, u"taskTile"_s, title) != nullptr; }, 15000))
            return false;
        click(w, withText(w, u"taskTile"_s, title));
        // The grid can be there before its values are, so the wait is for the creator's label
        // inside it and not only for the item.
        const bool ok = QTest::qWaitFor([&] { return one(w, u"propertiesGrid"_s) && textOf(one(w, u"propertiesGrid"_s)).contains(u"Người tạo"_s); }, 10000);
        if (!ok)
            qWarning() << "grid:" << (one(w, u"propertiesGrid"_s) != nullptr) << textOf(one(w, u"propertiesGrid"_s)) << textOf(one(w, u"taskTitle"_s));
        return ok;
    }

    void grab(const QString &file)
    {
        // Gives running transitions time to end, so that the image shows the settled page.
        QTest::qWait(300);
        const QImage image = m_page->window.grabWindow();
        QVERIFY(!image.isNull());
        saveArtifact(image, file);
    }

private Q_SLOTS:
    void initTestCase()
    {
        useAuthAsCurrentUser();
        kv::test::initTestEnvironment();
        // Qt Quick Controls takes its style when it is first loaded, so this has to come before
        // any page is shown.
        QQuickStyle::setStyle(u"Basic"_s);
        loadBrandFonts();
        QVERIFY(m.backend.start());
        ToastController::instance()->attachHost();
        DialogController::instance()->attachHost();
        setExtensionRequestSheet(&m_sheet);
    }
    void cleanupTestCase()
    {
        setExtensionRequestSheet(nullptr);
        ToastController::instance()->detachHost();
        DialogController::instance()->detachHost();
    }
    void init()
    {
        test::failOnQmlFaults();
        QVERIFY(m.backend.resetData());
    }
    void cleanup()
    {
        // The window goes first, as its items still use what the fixture set up.
        m_page.reset();
        m.fx.tearDown();
    }

    void anAssigneeAsksForADayAndTheOwnerApproves()
    {
        QVERIFY(openTask(u"binh.tran"_s, u"Báo cáo quý I"_s));
        QQuickWindow &w = m_page->window;
        const QString properties = textOf(one(w, u"propertiesGrid"_s));
        QVERIFY2(properties.contains(u"Hạn chót"_s) && properties.contains(u"Thành viên"_s), qPrintable(properties));
        QVERIFY(!properties.contains(u"Người giao việc"_s)); // the only owner is the creator
        QVERIFY(!one(w, u"duePencil"_s)); // an assignee cannot change the due
        QVERIFY(one(w, u"addMember"_s));
        QVERIFY(textOf(one(w, u"commitSection"_s)).contains(u"Cam kết & gia hạn"_s));
        QVERIFY(!one(w, u"remindMembers"_s));

        click(w, one(w, u"requestExtension"_s));
        QTRY_VERIFY(one(w, u"extensionRequestSheet"_s));
        QQuickItem *sheet = one(w, u"extensionRequestSheet"_s);
        QVERIFY(textOf(sheet).contains(u"Xin gia hạn nhiệm vụ"_s));
        QVERIFY(textOf(sheet).contains(u"Hạn hiện tại: "_s));
        QQuickItem *submit = one(w, u"submitExtension"_s);
        // Sending needs both a new due and a reason. The button is checked with neither, then with
        // the due alone, and is enabled once the reason is there.
        QVERIFY(!submit->isEnabled());
        click(w, withText(w, u"quickChip"_s, u"+1 ngày"_s));
        QTRY_VERIFY(textOf(sheet).contains(u"Hạn mới: "_s));
        QVERIFY(!submit->isEnabled()); // no reason yet
        one(w, u"reasonField"_s)->setProperty("text", u"Chờ số liệu tháng 3"_s);
        QTRY_VERIFY(submit->isEnabled());
        // The reason has 19 characters with its spaces. Accented letters count as one each.
        QCOMPARE(textOf(one(w, u"reasonCounter"_s)), u"19/300"_s);
        grab(u"task_extension_sheet.png"_s);
        click(w, submit);
        QTRY_COMPARE_WITH_TIMEOUT(ToastController::instance()->message(), u"Đã gửi yêu cầu gia hạn"_s, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(one(w, u"extensionBanner"_s), 10000);
        const QString line = textOf(one(w, u"requestLine"_s));
        QVERIFY2(line.startsWith(u"Bạn xin gia hạn tới "_s), qPrintable(line));
        QVERIFY(one(w, u"requesterActions"_s));
        QVERIFY(!one(w, u"commitSection"_s));
        grab(u"task_extension_requested.png"_s);
        // Takes the new due from the text the requester saw. The owner's banner, the toast and the
        // due row are then compared with it, so the test need not work out the date itself.
        const QString newDue = line.mid(QStringLiteral("Bạn xin gia hạn tới ").size()); // "HH:mm dd/MM"
        m_page.reset();
        m.fx.tearDown();

        QVERIFY(openTask(u"an.nguyen"_s, u"Báo cáo quý I"_s));
        // A new reference, because the one above belonged to the window that was just released.
        QQuickWindow &o = m_page->window;
        QTRY_VERIFY_WITH_TIMEOUT(one(o, u"approveExtension"_s), 10000);
        QCOMPARE(textOf(one(o, u"requestLine"_s)), u"Trần Thị Bình xin gia hạn tới "_s + newDue);
        QVERIFY(one(o, u"remindMembers"_s));
        QVERIFY(one(o, u"duePencil"_s));
        click(o, one(o, u"approveExtension"_s));
        QTRY_COMPARE_WITH_TIMEOUT(ToastController::instance()->message(), u"Đã gia hạn tới "_s + newDue, 10000);
        QTRY_VERIFY_WITH_TIMEOUT(!one(o, u"extensionBanner"_s), 10000);
        // The row may go on after the day and month, so only its start is compared.
        QTRY_VERIFY_WITH_TIMEOUT(textOf(one(o, u"dueText"_s)).startsWith(newDue), 10000);
        grab(u"task_extension_approved.png"_s);
    }

    // The owner reminds both members through the choice, then adds a member found by a search without
    // accents; the write follows "Xong (3)".
    void theOwnerRemindsAndAddsAMember()
    {
        QVERIFY(openTask(u"an.nguyen"_s, u"Báo cáo quý I"_s));
        QQuickWindow &w = m_page->window;
        click(w, one(w, u"remindMembers"_s));
        QTRY_VERIFY(one(w, u"remindChoice"_s));
        QQuickItem *send = one(w, u"remindSend"_s);
        // Nobody is selected at first, so the button is off and its label has no number. Selecting
        // all gives "Nhắc 2 người" and turns the select button into its opposite.
        QVERIFY(!send->isEnabled());
        QCOMPARE(send->property("text").toString(), u"Nhắc"_s);
        click(w, one(w, u"remindSelectAll"_s));
        QTRY_COMPARE(send->property("text").toString(), u"Nhắc 2 người"_s);
        QCOMPARE(one(w, u"remindSelectAll"_s)->property("text").toString(), u"Bỏ chọn hết"_s);
        grab(u"task_remind_choice.png"_s);
        click(w, send);
        QTRY_COMPARE_WITH_TIMEOUT(ToastController::instance()->message(), u"Đã nhắc 2 người"_s, 10000);
        QTRY_VERIFY(!one(w, u"remindChoice"_s));

        click(w, one(w, u"addMember"_s));
        QTRY_VERIFY(one(w, u"memberPicker"_s));
        QCOMPARE(one(w, u"pickerDone"_s)->property("text").toString(), u"Xong (2)"_s);
        QQuickItem *search = one(w, u"memberSearch"_s);
        // Waits until the whole list is there, so that the single row after the search is the
        // result of the filter and not of a list still loading.
        QTRY_VERIFY(shownItems(w.contentItem(), u"memberRow"_s).size() > 3);
        // Key clicks go to the window's focused item, so the field must really have the focus
        // before the typing starts.
        search->forceActiveFocus();
        QTRY_VERIFY(search->hasActiveFocus());
        for (const char c : {'d', 'u', 'c'})
            QTest::keyClick(&w, c);
        QCOMPARE(search->property("text").toString(), u"duc"_s);
        QTRY_COMPARE(shownItems(w.contentItem(), u"memberRow"_s).size(), 1);
        QVERIFY(textOf(one(w, u"memberRow"_s)).contains(u"Hoàng Minh Đức"_s));
        click(w, one(w, u"memberRow"_s));
        QTRY_COMPARE(one(w, u"pickerDone"_s)->property("text").toString(), u"Xong (3)"_s);
        grab(u"task_member_picker.png"_s);
        click(w, one(w, u"pickerDone"_s));
        // The two members from before and the new one make three. The picker writes only after it
        // is closed with its button, so the stored task is polled.
        QTRY_VERIFY_WITH_TIMEOUT(m.storedTask(2).value(u"assigned_to_ids"_s).toArray().size() == 3, 10000);
        const QJsonArray log = m.stored(u"/rest/v1/task_activity_log?order=created_at.asc&task_id=eq."_s + taskId(2));
        // Nobody was removed, so the entry has only the added name.
        QCOMPARE(log.last().toObject().value(u"detail"_s).toString(), u"Thêm: Hoàng Minh Đức"_s);
    }

    // The counterpart of the first test, where the only owner is the creator and the row stays
    // hidden.
    void twoOwnersShowTheirRow()
    {
        QVERIFY(openTask(u"an.nguyen"_s, u"Chuẩn bị hội thảo khách hàng"_s)); // two owners: the row shows
        QQuickWindow &w = m_page->window;
        QVERIFY(textOf(one(w, u"propertiesGrid"_s)).contains(u"Người giao việc"_s));
        QVERIFY(one(w, u"addOwner"_s));
        grab(u"task_properties_wide.png"_s);
    }
};

} // namespace tst_task_sections_view

QTEST_MAIN(tst_task_sections_view::TestTaskSectionsView)
#include "tst_task_sections_view.moc"
