// The roster detail page and the duty report as people see them, offscreen, wide and narrow, against
// the local backend. An, the roster's manager: the cadence, "Quản lý", six weekday chips, the manager's
// buttons, a review marked done, tomorrow cancelled with a reason through the sheet and restored, and
// the report's cards and chart. Bình, who may not see the report: no report button, and the report page
// refuses without reading the logs. An unknown roster id says so. The grabs are kept as artefacts.
#include "await_task.h"
#include "devbackend_process.h"
#include "features/duty/views/duty_report_state.h"
#include "memory_session_store.h"
#include "providers/current_user.h"
#include "quick_find.h"
#include "seed_ids.h"
#include "state/provider_scope.h"
#include "supabase/http_client.h"
#include "supabase/supabase_client.h"
#include "test_env.h"
#include "theme/app_theme.h"
#include "utils/calendar_days.h"
#include "views/provider_watch.h"
#include "warning_log.h"
#include "widgets/dialog_controller.h"
#include "widgets/toast_controller.h"

#include <QColor>
#include <QJsonArray>
#include <QJsonObject>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QUrl>

#include <time.h>

// These modules are linked statically. Without the import macros the linker may leave the plugins
// out, and the engine then can't find the QML types the pages use.
Q_IMPORT_QML_PLUGIN(Kestrovane_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_ViewsPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_InboxPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_CalendarPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_DutyPlugin)

namespace tst_duty_roster_views {

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

const QString kRoster = u"d6000000-0000-4000-8000-000000000001"_s;
// Written by signIn and read by SeedUser, so a page must be opened after the sign-in it is meant
// for.
QString g_user;

// Stands in as the pages' current user, giving the id signIn stored and no profile.
class SeedUser : public CurrentUserSource
{
public:
    QString currentUserId() const override { return g_user; }
    std::optional<Profile> currentProfile() const override { return std::nullopt; }
};

} // namespace

// The backend, client and session store live for the whole class; window, engine, scope and page
// are built by open() and torn down by cleanup() for each row. Cases write to the one backend, so
// a count that an earlier case may have lowered is read first and compared with itself minus one.
class TestDutyRosterViews : public QObject
{
    Q_OBJECT

    test::DevBackendProcess m_backend;
    // Members are destroyed in reverse order. The store comes before the client, which holds a
    // pointer to it, and the scope before the engine, which refers to it; keep both pairs in this
    // order.
    test::MemorySessionStore m_store;
    std::unique_ptr<supabase::SupabaseClient> m_client;
    std::unique_ptr<ProviderScope> m_scope;
    std::unique_ptr<QQmlApplicationEngine> m_engine;
    // Owned by the engine as its root object; not to be deleted here, and gone once the engine is
    // reset.
    QQuickWindow *m_window = nullptr;
    QQuickItem *m_page = nullptr;
    // The answer the next confirmation gets. It is read when the request arrives, so set it before
    // the click.
    bool m_confirmAnswer = true;
    int m_confirms = 0;

    // Null means no item of that name is shown, and the cases use that as their check for absence.
    // With several matches the first is taken; all() gives the full list.
    QQuickItem *one(const QString &name)
    {
        const QList<QQuickItem *> items = test::shownItems(m_window->contentItem(), name);
        return items.isEmpty() ? nullptr : items.first();
    }
    QList<QQuickItem *> all(const QString &name) { return test::shownItems(m_window->contentItem(), name); }
    QStringList texts() { return test::shownTexts(m_window->contentItem()); }
    // Presses the centre of the item in scene coordinates, so the item must lie inside the window
    // and uncovered. A failed QVERIFY leaves only this helper; QTest marks the case failed but the
    // caller goes on.
    void click(QQuickItem *item)
    {
        QVERIFY(item);
        QTest::mouseClick(m_window, Qt::LeftButton, {}, item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
    }
    void grab(const QString &file)
    {
        QTest::qWait(300);
        test::saveArtifact(m_window->grabWindow(), file);
    }
    // Two identities must agree: the session the backend sees and the id the pages read from
    // SeedUser. g_user changes only once the backend has accepted the sign-in.
    void signIn(const QString &email, const QString &id)
    {
        const auto signedIn = test::awaitTask(m_client->auth()->signInWithPassword(email, test::seed::kPassword));
        QVERIFY(signedIn && signedIn->ok());
        g_user = id;
    }
    // Builds a fresh scope, engine and window, then puts the page in it. The scope is tied to the
    // engine before the page exists, so the page's providers can be looked up through it. A second
    // call within one case needs cleanup() in between, so that the old page goes before its engine
    // and scope.
    void open(const QString &file, const QString &id, QSize size = QSize(1100, 820))
    {
        m_scope = std::make_unique<ProviderScope>();
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->addImportPath(u"qrc:/"_s);
        ProviderWatch::setScope(m_engine.get(), m_scope.get());
        m_engine->loadData("import QtQuick\nimport QtQuick.Window\nWindow { visible: true }");
        QVERIFY(m_engine->rootObjects().size() == 1);
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
        m_window->resize(size);
        QVERIFY(m_window && QTest::qWaitForWindowExposed(m_window));
        QQmlComponent component(m_engine.get(), QUrl(u"qrc:/Kestrovane/Duty/"_s + file));
        // Initial properties are set before the page completes, so its first bindings and load
        // already see the id.
        QObject *made = component.createWithInitialProperties({{u"routeArgs"_s, QVariantMap{{u"id"_s, id}}}});
        QVERIFY2(made, qPrintable(component.errorString()));
        m_page = qobject_cast<QQuickItem *>(made);
        // The QObject parent gives ownership, the item parent puts the page on screen; an item
        // with only the first would not be drawn.
        m_page->setParent(m_window->contentItem());
        m_page->setParentItem(m_window->contentItem());
        m_page->setSize(m_window->size());
        QObject::connect(m_window, &QQuickWindow::widthChanged, m_page, [this] { m_page->setSize(m_window->size()); });
    }

private Q_SLOTS:
    void initTestCase()
    {
        // Fixed before the backend starts and before a local day is computed, since the checks
        // below work with local dates.
        qputenv("TZ", "Asia/Ho_Chi_Minh");
        tzset();
        test::initTestEnvironment();
        QVERIFY(m_backend.start());
        m_client = std::make_unique<supabase::SupabaseClient>(supabase::SupabaseOptions{
            m_backend.baseUrl(), m_backend.anonKey(), &m_store, std::make_shared<supabase::PlainHttpClient>(), false});
        QVERIFY(test::awaitTask(m_client->initialize()).value_or(Result<void>(Error::other(u"no"_s))).ok());
        // The client is published through this global pointer, so it is set before the first
        // open() and cleared in cleanupTestCase, while m_client still exists.
        supabase::setSupabaseClient(m_client.get());
        setCurrentUserSource([](Ref &) { return std::make_shared<SeedUser>(); });
        // Confirmations are answered here, as a person would press a button; toasts are kept to be read.
        DialogController::instance()->attachHost();
        ToastController::instance()->attachHost();
        // The answer is queued, so it arrives after the request signal has returned to the dialog
        // controller. Its value is copied at request time; a later change of m_confirmAnswer
        // doesn't touch it.
        connect(DialogController::instance(), &DialogController::confirmRequested, this, [this](int id, const QVariantMap &) {
            ++m_confirms;
            QMetaObject::invokeMethod(this, [id, yes = m_confirmAnswer] { DialogController::instance()->answerConfirm(id, yes); },
                                      Qt::QueuedConnection);
        });
    }
    void cleanupTestCase()
    {
        DialogController::instance()->detachHost();
        ToastController::instance()->detachHost();
        supabase::setSupabaseClient(nullptr);
    }
    void init() { test::failOnQmlFaults(); }
    // The order matters: the page goes while its engine and scope still exist, then the engine
    // with its window, then the scope. The pointers are cleared so that a second run does no harm,
    // which happens when memberAndUnknown calls this itself. The theme is a shared instance, so
    // dark mode has to be switched back.
    void cleanup()
    {
        delete m_page;
        m_page = nullptr;
        m_engine.reset();
        m_scope.reset();
        m_window = nullptr;
        AppTheme::instance()->setDark(false);
    }

    void managerSeesTheRoster_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::addColumn<bool>("dark");
        QTest::newRow("wide light") << QSize(1100, 900) << false;
        QTest::newRow("narrow dark") << QSize(420, 900) << true;
    }
    void managerSeesTheRoster()
    {
        QFETCH(QSize, size);
        QFETCH(bool, dark);
        AppTheme::instance()->setDark(dark);
        signIn(u"an.nguyen@kestrovane.local"_s, test::seed::kAdminId);
        open(u"DutyRosterDetailPage.qml"_s, kRoster, size);
        QTRY_VERIFY_WITH_TIMEOUT(one(u"dutyDetailTitle"_s), 10000);
        QCOMPARE(one(u"dutyDetailTitle"_s)->property("text").toString(), u"Trực nhật văn phòng"_s);
        QTRY_COMPARE(all(u"dutyWeekdayChip"_s).size(), 6);
        // The first seven characters are Thứ 2 with colon and space, so the chips begin at Monday;
        // the text after them is not checked.
        QCOMPARE(all(u"dutyWeekdayChip"_s).first()->property("text").toString().left(7), u"Thứ 2: "_s);
        const QStringList shown = texts();
        QVERIFY(shown.contains(u"Quản lý"_s));
        QVERIFY(std::any_of(shown.cbegin(), shown.cend(), [](const QString &t) { return t.startsWith(u"Nhắc 07:30 mỗi ngày"_s); }));
        QVERIFY(one(u"dutyEdit"_s) && one(u"dutyCancelDays"_s) && one(u"dutyCancelRoster"_s));
        QTRY_VERIFY(one(u"dutyReport"_s));
        QVERIFY(!one(u"dutySwap"_s)); // An is not in the rotation
        QVERIFY(!one(u"dutyCancelledBanner"_s));
        QTRY_VERIFY_WITH_TIMEOUT(!all(u"dutyReviewRow"_s).isEmpty(), 10000);
        // The 700 px line serves the file name only: 1100 gives wide, 420 gives narrow, and the
        // rows don't overwrite each other's pictures.
        const QString suffix = (size.width() > 700 ? u"wide"_s : u"narrow"_s) + (dark ? u"_dark"_s : u"_light"_s);
        grab(u"duty_detail_manager_"_s + suffix + u".png"_s);
    }

    // A review marked done leaves the list and is stored; tomorrow cancelled through the range picker's
    // answer and the reason sheet, then restored.
    void reviewCancelRestore()
    {
        signIn(u"an.nguyen@kestrovane.local"_s, test::seed::kAdminId);
        open(u"DutyRosterDetailPage.qml"_s, kRoster);
        QTRY_VERIFY_WITH_TIMEOUT(!all(u"dutyReviewRow"_s).isEmpty(), 10000);
        const int before = all(u"dutyReviewRow"_s).size();
        click(test::shownItems(all(u"dutyReviewRow"_s).first(), u"dutyReviewDone"_s).first());
        QTRY_COMPARE_WITH_TIMEOUT(all(u"dutyReviewRow"_s).size(), before - 1, 10000);

        // The manager picks tomorrow (Sunday has no duty, but the backend cancels what it is given), or the
        // first day after it that the seed has not already given an override (its swap lies this week).
        QDate tomorrow = QDate::currentDate().addDays(1);
        // Moves on a day for as long as the backend already holds an override for the date. The
        // counts of 0 and 1 further down are exact, so the day must start with none.
        while (!m_backend.getAsService(u"/rest/v1/duty_roster_overrides?roster_id=eq."_s + kRoster + u"&duty_date=eq."_s
                                       + tomorrow.toString(Qt::ISODate)).toArray().isEmpty())
            tomorrow = tomorrow.addDays(1);
        // Enters where the range picker would hand over its answer. The same day as first and last
        // gives a one-day range. QML functions without typed parameters take QVariant arguments,
        // hence the wrapping.
        QMetaObject::invokeMethod(m_page, "openReasonSheet", Q_ARG(QVariant, QVariant(startOfDay(tomorrow))),
                                  Q_ARG(QVariant, QVariant(startOfDay(tomorrow))));
        QQuickItem *sheet = nullptr;
        QTRY_VERIFY((sheet = test::findItem(m_window->contentItem(), u"dutyCancelSheet"_s)) && test::isShown(sheet));
        QTest::qWait(300);
        QQuickItem *send = test::findItem(sheet, u"dutyCancelSend"_s);
        QVERIFY(!send->isEnabled());
        QVERIFY(test::shownTexts(sheet).contains(u"Ngày "_s + tomorrow.toString(u"dd/MM/yyyy"_s) + u" — nêu lý do (nghỉ lễ, công tác…)"_s));
        QQuickItem *reason = test::findItem(sheet, u"dutyCancelReason"_s);
        // The blanks around the text test trimming: the stored reason below is Nghỉ lễ without
        // them.
        reason->setProperty("text", u"  Nghỉ lễ  "_s);
        QTRY_VERIFY(send->isEnabled());
        grab(u"duty_cancel_sheet.png"_s);
        // Declining the confirmation sends nothing and keeps the sheet.
        m_confirmAnswer = false;
        const int asked = m_confirms;
        click(send);
        QTRY_COMPARE(m_confirms, asked + 1);
        // An unwanted request gets time to go out before the backend is asked; checking at once
        // could pass too early.
        QTest::qWait(200);
        QVERIFY(test::findItem(m_window->contentItem(), u"dutyCancelSheet"_s));
        const QString overrides = u"/rest/v1/duty_roster_overrides?roster_id=eq."_s + kRoster + u"&duty_date=eq."_s
                                  + tomorrow.toString(Qt::ISODate);
        QCOMPARE(m_backend.getAsService(overrides).toArray().size(), 0);
        m_confirmAnswer = true;
        click(send);
        // The sheet closing is the sign that the request succeeded, so the backend is read after
        // it.
        QTRY_VERIFY_WITH_TIMEOUT(!test::findItem(m_window->contentItem(), u"dutyCancelSheet"_s), 10000);
        QCOMPARE(m_backend.getAsService(overrides).toArray().size(), 1);
        QCOMPARE(m_backend.getAsService(overrides).toArray().first().toObject().value(u"reason"_s).toString(), u"Nghỉ lễ"_s);
        QTRY_VERIFY_WITH_TIMEOUT(one(u"dutyCancelledRow"_s), 10000);
        QCOMPARE(one(u"dutyCancelledDay"_s)->property("text").toString(), tomorrow.toString(u"dd/MM/yyyy"_s));
        grab(u"duty_detail_cancelled_day.png"_s);
        click(one(u"dutyRestore"_s));
        QTRY_VERIFY_WITH_TIMEOUT(!one(u"dutyCancelledRow"_s), 10000);
    }

    // A range of several months goes out as chosen; the backend's refusal shows its message and the
    // sheet stays with its text.
    void rangeTooLong()
    {
        signIn(u"an.nguyen@kestrovane.local"_s, test::seed::kAdminId);
        open(u"DutyRosterDetailPage.qml"_s, kRoster);
        QTRY_VERIFY_WITH_TIMEOUT(one(u"dutyCancelDays"_s), 10000);
        const QDate from = QDate::currentDate().addDays(1);
        // From tomorrow to 120 days later is 121 days with both ends, over the 90 the message
        // names.
        QMetaObject::invokeMethod(m_page, "openReasonSheet", Q_ARG(QVariant, QVariant(startOfDay(from))),
                                  Q_ARG(QVariant, QVariant(startOfDay(from.addDays(120)))));
        QQuickItem *sheet = nullptr;
        QTRY_VERIFY((sheet = test::findItem(m_window->contentItem(), u"dutyCancelSheet"_s)) && test::isShown(sheet));
        QTest::qWait(300);
        test::findItem(sheet, u"dutyCancelReason"_s)->setProperty("text", u"Sửa văn phòng"_s);
        // Set again here: reviewCancelRestore leaves it at false if it fails between declining and
        // accepting.
        m_confirmAnswer = true;
        QVERIFY(QMetaObject::invokeMethod(test::findItem(sheet, u"dutyCancelSend"_s), "clicked"));
        QTRY_VERIFY_WITH_TIMEOUT(ToastController::instance()->property("message").toString() == u"Khoảng ngày huỷ tối đa 90 ngày."_s, 10000);
        QCOMPARE(ToastController::instance()->type(), ToastController::Error); // a refusal looks like one
        QVERIFY(test::findItem(m_window->contentItem(), u"dutyCancelSheet"_s));
        QCOMPARE(test::findItem(sheet, u"dutyCancelReason"_s)->property("text").toString(), u"Sửa văn phòng"_s);
    }

    void memberAndUnknown()
    {
        signIn(u"binh.tran@kestrovane.local"_s, test::seed::kBinhId);
        open(u"DutyRosterDetailPage.qml"_s, kRoster);
        // The swap button shows that the page has loaded; the absence checks below would otherwise
        // pass on a page that is still empty.
        QTRY_VERIFY_WITH_TIMEOUT(one(u"dutySwap"_s), 10000);
        QTest::qWait(300);
        QVERIFY(!one(u"dutyEdit"_s) && !one(u"dutyCancelDays"_s) && !one(u"dutyCancelRoster"_s) && !one(u"dutyReport"_s));
        QVERIFY(all(u"dutyReviewRow"_s).isEmpty());
        // "Xin đổi ca" opens the swap sheet at its first step.
        click(one(u"dutySwap"_s));
        QQuickItem *sheet = nullptr;
        QTRY_VERIFY((sheet = test::findItem(m_window->contentItem(), u"dutySwapSheet"_s)) && test::isShown(sheet));
        QCOMPARE(sheet->property("subtitle").toString(), u"Chọn ngày trực của bạn muốn đổi"_s);
        // Tears down the first page before the second open(); QTest calls it once more when the
        // case ends.
        cleanup();
        open(u"DutyRosterDetailPage.qml"_s, u"d6000000-0000-4000-8000-0000000000ff"_s);
        QTRY_VERIFY_WITH_TIMEOUT(one(u"dutyDetailMessage"_s), 10000);
        QCOMPARE(one(u"dutyDetailMessage"_s)->property("text").toString(), u"Không tìm thấy lịch trực."_s);
    }

    void reportForTheManager_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("wide") << QSize(1200, 1000);
        QTest::newRow("narrow") << QSize(420, 1000);
    }
    void reportForTheManager()
    {
        QFETCH(QSize, size);
        signIn(u"an.nguyen@kestrovane.local"_s, test::seed::kAdminId);
        open(u"DutyRosterReportPage.qml"_s, kRoster, size);
        QTRY_VERIFY_WITH_TIMEOUT(all(u"dutyReportCard"_s).size() == 4, 10000);
        QStringList titles;
        for (QQuickItem *card : all(u"dutyReportCard"_s))
            titles << test::shownTexts(card);
        for (const QString &t : {u"Tổng số buổi"_s, u"Tỷ lệ hoàn thành"_s, u"Hôm nay"_s, u"Cần nhắc nhở"_s})
            QVERIFY2(titles.contains(t), qPrintable(t));
        QVERIFY(!all(u"dutyReportBar"_s).isEmpty());
        // A freshly opened report has no later period to step to, but it does have earlier ones.
        QVERIFY(!one(u"dutyReportNext"_s)->isEnabled());
        QVERIFY(one(u"dutyReportPrevious"_s)->isEnabled());
        QVERIFY(texts().contains(u"Phạt 100,000đ/buổi bỏ trực · người trực lại được +50,000đ/buổi đã bỏ trước đó"_s));
        grab(u"duty_report_"_s + (size.width() > 700 ? u"wide"_s : u"narrow"_s) + u".png"_s);
    }

    // The manager excuses a missed duty: a blank reason keeps the dialog, a reason excuses it and the
    // panel reads the period again.
    void excuseAMissedDuty()
    {
        signIn(u"an.nguyen@kestrovane.local"_s, test::seed::kAdminId);
        open(u"DutyRosterReportPage.qml"_s, kRoster);
        QTRY_VERIFY_WITH_TIMEOUT(all(u"dutyReportCard"_s).size() == 4, 10000);
        // The state object is found by type inside the page and given its range directly, which
        // skips the calendar.
        DutyReportState *report = m_page->findChild<DutyReportState *>();
        QVERIFY(report);
        // Over the weeks since the roster started there is a missed duty.
        report->takeCustomRange(CalendarRangeResult{std::nullopt, DateRange{startOfDay(QDate::currentDate().addDays(-60)),
                                                                             startOfDay(QDate::currentDate())}});
        QTRY_VERIFY_WITH_TIMEOUT(!all(u"dutyReportMissedRow"_s).isEmpty(), 10000);
        const int before = all(u"dutyReportMissedRow"_s).size();
        // The panel sits below the fold: its button is pressed where it is.
        QVERIFY(QMetaObject::invokeMethod(test::shownItems(all(u"dutyReportMissedRow"_s).first(), u"dutyReportExcuse"_s).first(), "clicked"));
        QQuickItem *confirm = nullptr;
        QTRY_VERIFY((confirm = test::findItem(m_window->contentItem(), u"dutyExcuseConfirm"_s)) && test::isShown(confirm));
        QTest::qWait(250);
        QVERIFY(QMetaObject::invokeMethod(confirm, "clicked")); // blank: nothing
        QTest::qWait(200);
        QVERIFY(test::isShown(test::findItem(m_window->contentItem(), u"dutyExcuseConfirm"_s)));
        test::findItem(m_window->contentItem(), u"dutyExcuseReason"_s)->setProperty("text", u"Có đơn xin phép"_s);
        grab(u"duty_excuse_dialog.png"_s);
        QVERIFY(QMetaObject::invokeMethod(confirm, "clicked"));
        // An excused miss leaves the list, in line with missedAwaitingReview, which holds
        // unexcused misses alone.
        QTRY_COMPARE_WITH_TIMEOUT(all(u"dutyReportMissedRow"_s).size(), before - 1, 10000);
    }

    // A custom period since 2020 is painted in one item; the pointer over it names the day.
    void longPeriodChart()
    {
        signIn(u"an.nguyen@kestrovane.local"_s, test::seed::kAdminId);
        open(u"DutyRosterReportPage.qml"_s, kRoster, QSize(1200, 1000));
        QTRY_VERIFY_WITH_TIMEOUT(all(u"dutyReportCard"_s).size() == 4, 10000);
        DutyReportState *report = m_page->findChild<DutyReportState *>();
        report->takeCustomRange(CalendarRangeResult{std::nullopt, DateRange{startOfDay(QDate(2020, 1, 1)), startOfDay(QDate::currentDate())}});
        // Both are awaited: the logs for the new range have to be in, and the chart switched to
        // its painted form, which has no item per bar.
        QTRY_VERIFY_WITH_TIMEOUT(report->logsStatus() == DutyReportState::Ready && report->paintedChart(), 10000);
        QTRY_VERIFY(all(u"dutyReportBar"_s).isEmpty());
        QQuickItem *chart = nullptr;
        for (QQuickItem *item : m_page->findChildren<QQuickItem *>())
            if (item->inherits("kv::DutyBarChart") && test::isShown(item))
                chart = item;
        QVERIFY(chart);
        // Moved again on each try: the page may still be laying out where the chart lies.
        const auto pointAtLastDay = [&] {
            // One pixel inside the right edge, where the last day lies. Coming from 40 px to the
            // left makes a real move on each try, even if the pointer was already at the target.
            const QPoint last = chart->mapToScene(QPointF(chart->width() - 1, 50)).toPoint();
            QTest::mouseMove(m_window, last - QPoint(40, 0));
            QTest::mouseMove(m_window, last);
            // Index 0 is 1 January 2020, so 2000 is 23 June 2025; a larger index shows that the
            // pointer is near the end of the range.
            return chart->property("hoveredIndex").toInt() > 2000;
        };
        QTRY_VERIFY(pointAtLastDay());
        const QDate hovered = QDate(2020, 1, 1).addDays(chart->property("hoveredIndex").toInt());
        QVERIFY(chart->property("tooltip").toString().startsWith(hovered.toString(u"dd/MM/yyyy"_s) + u'\n'));
        // The chart's tooltip is white in the light theme.
        QObject *tip = nullptr;
        for (QObject *child : chart->findChildren<QObject *>(QString(), Qt::FindDirectChildrenOnly))
            if (child->inherits("kv::AppToolTip"))
                tip = child;
        QVERIFY(tip);
        // The popup property may be filled in late, so it is awaited before its background is
        // read.
        QTRY_VERIFY(tip->property("popup").value<QObject *>());
        auto *box = tip->property("popup").value<QObject *>()->property("background").value<QQuickItem *>();
        QVERIFY(box);
        QCOMPARE(box->property("color").value<QColor>(), QColor(Qt::white));
        QCOMPARE(report->periodLabel(), u"01/01/2020 – "_s + QDate::currentDate().toString(u"dd/MM/yyyy"_s));
        grab(u"duty_report_since_2020.png"_s);
    }

    void reportRefused()
    {
        signIn(u"binh.tran@kestrovane.local"_s, test::seed::kBinhId);
        open(u"DutyRosterReportPage.qml"_s, kRoster);
        // The message is awaited first, so the empty card list is checked on a page that has
        // already settled on refusing.
        QTRY_VERIFY_WITH_TIMEOUT(one(u"dutyReportMessage"_s), 10000);
        QCOMPARE(one(u"dutyReportMessage"_s)->property("text").toString(), u"Bạn không có quyền xem báo cáo lịch trực này."_s);
        QVERIFY(all(u"dutyReportCard"_s).isEmpty());
    }
};

} // namespace tst_duty_roster_views

// Windows, mouse events and grabs need a GUI application, which the guiless main of the other two
// tests doesn't create. The class sits in a named namespace, so the macro gets its full name.
QTEST_MAIN(tst_duty_roster_views::TestDutyRosterViews)
#include "tst_duty_roster_views.moc"
