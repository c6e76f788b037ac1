// The "/calendar" page as a person sees it, offscreen against the local backend and its seeded events:
// the wide month grid and day list, navigation by month, week and day, the week grid after the sidebar
// moved the month, quick create through the real backend (a title typed as markup shows as typed), and
// the narrow layout with its swipes and bell, the duty roster through the calendar's seam (marks,
// banner, report entry, the swap sheet), keyboard focus on the month cells, and the event detail page.
// The grabs are kept as test artefacts.
#include "app_view_fixture.h"
#include "features/calendar/providers/calendar_controllers.h"
#include "router/app_router.h"
#include "theme/app_theme.h"
#include "router/router_provider.h"
#include "utils/calendar_days.h"
#include "warning_log.h"
#include "widgets/toast_controller.h"

#include <QAccessible>
#include <QFontMetricsF>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QScopeGuard>

Q_IMPORT_QML_PLUGIN(Kestrovane_AppPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_WidgetsPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_AuthPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_ChatPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_CalendarPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_InboxPlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_DutyPlugin)

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

void click(QQuickWindow *w, QQuickItem *item, QPointF at = QPointF(-1, -1))
{
    if (at.x() < 0)
        at = QPointF(item->width() / 2, item->height() / 2);
    QTest::mouseClick(w, Qt::LeftButton, {}, item->mapToScene(at).toPoint());
}

QList<QQuickItem *> named(QQuickWindow *w, const QString &name)
{
    return test::shownItems(w->contentItem(), name);
}

QQuickItem *one(QQuickWindow *w, const QString &name)
{
    const QList<QQuickItem *> items = named(w, name);
    return items.isEmpty() ? nullptr : items.first();
}

bool anyText(const QList<QQuickItem *> &items, const QString &part)
{
    for (QQuickItem *i : items) {
        if (test::shownTexts(i).join(u" | "_s).contains(part) || i->property("text").toString().contains(part)
            || i->property("title").toString().contains(part)
            || i->property("markTexts").toStringList().join(u" | "_s).contains(part))
            return true;
    }
    return false;
}

} // namespace

class TestCalendarView : public QObject
{
    Q_OBJECT

    test::DevBackendProcess m_backend;

    void grab(QQuickWindow *w, const QString &file)
    {
        QTest::qWait(300);
        const QImage image = w->grabWindow();
        QVERIFY(!image.isNull());
        test::saveArtifact(image, file);
    }

    // One signed-in main window for every test: the session outlives a window.
    std::unique_ptr<MainWindowApp> m_app;
    QQuickWindow *m_window = nullptr;

    // The calendar opened in month mode on today at `size`.
    QQuickWindow *open(MainWindowApp &app, QSize size)
    {
        QQuickWindow *w = m_window;
        if (!w)
            return nullptr;
        w->resize(size);
        ProviderContainer &c = app.scope().container();
        c.read(calendarQueryProvider)->setQuery(QString());
        c.read(calendarViewModeProvider)->setMode(CalendarViewMode::Month);
        c.read(calendarSelectedDayProvider)->today();
        c.read(routerProvider)->go(u"/calendar"_s);
        return QTest::qWaitFor([&] { return test::isShown(one(w, u"calendarPage"_s)); }, 10000) ? w : nullptr;
    }

private Q_SLOTS:
    void cleanup()
    {
        if (m_window)
            while (test::findItem(m_window->contentItem(), u"adaptiveSheet"_s) && QTest::qWaitFor([] { return true; }, 0)) {
                QTest::keyClick(m_window, Qt::Key_Escape);
                if (!QTest::qWaitFor([this] { return !test::findItem(m_window->contentItem(), u"adaptiveSheet"_s); }, 2000))
                    break;
            }
    }
    void init() { test::failOnQmlFaults(); }
    void initTestCase()
    {
        QVERIFY(test::prepareAppViews(m_backend));
        m_app = std::make_unique<MainWindowApp>();
        m_window = test::startSignedIn(*m_app);
        QVERIFY(m_window);
    }
    void cleanupTestCase()
    {
        m_window = nullptr;
        m_app.reset();
    }

    void wideMonthAndDayList()
    {
        MainWindowApp &app = *m_app;
        QQuickWindow *w = open(app, QSize(1280, 800));
        QVERIFY(w);
        QVERIFY(test::isShown(one(w, u"calendarDesktopView"_s)));
        // The seeded daily meeting: a chip in today's cell and a tile in the sidebar's day list.
        QTRY_VERIFY_WITH_TIMEOUT(anyText(named(w, u"fullDayCell"_s), u"08:30  Họp giao ban"_s), 10000);
        QTRY_VERIFY(anyText(named(w, u"eventTile"_s), u"Họp giao ban"_s));
        QVERIFY(anyText(named(w, u"eventTile"_s), u"Cả ngày"_s));
        QVERIFY(anyText(named(w, u"eventTile"_s), u"📍 Phòng họp lớn · 2 người"_s));
        QVERIFY(one(w, u"dayCount"_s)->property("text").toString().endsWith(u" sự kiện"_s));
        // The duty feature fills the seam: An, an administrator, reads the report and sees every
        // person's duty (none on Sundays).
        QTRY_VERIFY_WITH_TIMEOUT(test::isShown(one(w, u"dutyReportEntry"_s)), 10000);
        if (calendarToday().dayOfWeek() != 7) {
            QTRY_VERIFY_WITH_TIMEOUT(test::isShown(one(w, u"dutyDayBanner"_s)), 10000);
            QTRY_VERIFY(anyText(named(w, u"fullDayCell"_s), u"📋 Trực nhật: "_s));
        }
        grab(w, u"calendar_wide_month.png"_s);

        // A day without events shows the empty state.
        ProviderContainer &c = app.scope().container();
        c.read(calendarSelectedDayProvider)->select(calendarToday().addDays(-400));
        QTRY_VERIFY(test::isShown(one(w, u"dayEmptyState"_s)));
        QVERIFY(anyText({one(w, u"dayEmptyState"_s)}, u"Không có lịch nào trong ngày này"_s));
    }

    void navigation_data()
    {
        QTest::addColumn<int>("mode");
        QTest::addColumn<QString>("control");
        QTest::addColumn<int>("dayShift");  // of the selected day
        QTest::addColumn<int>("monthShift"); // of the shown month, for month mode
        QTest::addColumn<int>("key");        // pressed on the focused button; 0: clicked
        QTest::newRow("month, next") << int(CalendarViewMode::Month) << u"calendarNext"_s << 0 << 1 << 0;
        QTest::newRow("month, previous") << int(CalendarViewMode::Month) << u"calendarPrev"_s << 0 << -1 << 0;
        QTest::newRow("week, next") << int(CalendarViewMode::Week) << u"calendarNext"_s << 7 << 0 << 0;
        QTest::newRow("day, previous") << int(CalendarViewMode::Day) << u"calendarPrev"_s << -1 << 0 << 0;
        QTest::newRow("sidebar, next") << int(CalendarViewMode::Week) << u"sidebarNext"_s << 0 << 1 << 0;
        QTest::newRow("month, next by Return") << int(CalendarViewMode::Month) << u"calendarNext"_s << 0 << 1
                                               << int(Qt::Key_Return);
        QTest::newRow("sidebar, previous by Enter") << int(CalendarViewMode::Week) << u"sidebarPrev"_s << 0 << -1
                                                    << int(Qt::Key_Enter);
        QTest::newRow("month, previous by Space") << int(CalendarViewMode::Month) << u"calendarPrev"_s << 0 << -1
                                                  << int(Qt::Key_Space);
    }
    void navigation()
    {
        QFETCH(int, mode);
        QFETCH(QString, control);
        QFETCH(int, dayShift);
        QFETCH(int, monthShift);
        QFETCH(int, key);
        MainWindowApp &app = *m_app;
        QQuickWindow *w = open(app, QSize(1280, 800));
        QVERIFY(w);
        ProviderContainer &c = app.scope().container();
        click(w, one(w, u"calendarMode"_s + QString::number(mode)));
        QCOMPARE(int(c.read(calendarViewModeProvider)->mode()), mode);
        const QDate day = c.read(calendarSelectedDayProvider)->day();
        const QDate month = c.read(calendarMonthProvider)->month();
        QQuickItem *button = one(w, control);
        QVERIFY(button);
        if (key != 0) {
            button->forceActiveFocus(Qt::TabFocusReason);
            QTRY_VERIFY(button->hasActiveFocus());
            QTest::keyClick(w, Qt::Key(key));
        } else {
            click(w, button);
        }
        const QDate newDay = day.addDays(dayShift);
        QCOMPARE(c.read(calendarSelectedDayProvider)->day(), newDay);
        const QDate expectedMonth = monthShift != 0 ? month.addMonths(monthShift) : QDate(newDay.year(), newDay.month(), 1);
        QCOMPARE(c.read(calendarMonthProvider)->month(), expectedMonth);
    }

    void weekKeepsItsEventsWhenTheSidebarMoves()
    {
        MainWindowApp &app = *m_app;
        QQuickWindow *w = open(app, QSize(1280, 800));
        QVERIFY(w);
        click(w, one(w, u"calendarMode1"_s));
        QTRY_VERIFY_WITH_TIMEOUT(anyText(named(w, u"eventBlock"_s), u"Họp giao ban"_s), 10000);
        grab(w, u"calendar_wide_week.png"_s);
        click(w, one(w, u"sidebarNext"_s));
        click(w, one(w, u"sidebarNext"_s));
        QTest::qWait(100);
        QVERIFY(anyText(named(w, u"eventBlock"_s), u"Họp giao ban"_s));
        QVERIFY(anyText(named(w, u"allDayChip"_s), u"Đào tạo an toàn thông tin"_s));
        // Day mode: one column with the full headline.
        click(w, one(w, u"calendarMode0"_s));
        QTRY_COMPARE(named(w, u"timeGridColumn"_s).size(), 1);
        QCOMPARE(one(w, u"calendarPeriodTitle"_s)->property("text").toString(), dayHeadline(calendarToday()));
    }

    void quickCreate()
    {
        MainWindowApp &app = *m_app;
        QQuickWindow *w = open(app, QSize(1280, 800));
        QVERIFY(w);
        ProviderContainer &c = app.scope().container();
        c.read(calendarViewModeProvider)->setMode(CalendarViewMode::Day);
        QTRY_COMPARE(named(w, u"timeGridColumn"_s).size(), 1);
        QQuickItem *scroll = one(w, u"timeGridScroll"_s);
        QTest::qWait(100);
        scroll->setProperty("contentY", 540);
        QQuickItem *column = one(w, u"timeGridColumn"_s);
        click(w, column, QPointF(column->width() / 2, 601));
        QTRY_VERIFY(one(w, u"quickCreateDialog"_s) || test::findItem(w->contentItem(), u"quickCreateTitle"_s));
        QQuickItem *title = test::findItem(w->contentItem(), u"quickCreateTitle"_s);
        QTRY_VERIFY(title && test::isShown(title));
        const QString dm = calendarToday().toString(u"dd/MM"_s);
        QCOMPARE(test::findItem(w->contentItem(), u"quickCreateStart"_s)->property("text").toString(), u"10:00 · "_s + dm);
        QCOMPARE(test::findItem(w->contentItem(), u"quickCreateEnd"_s)->property("text").toString(), u"10:30 · "_s + dm);
        QQuickItem *save = test::findItem(w->contentItem(), u"quickCreateSave"_s);
        QVERIFY(!save->isEnabled());
        QTRY_VERIFY(title->hasActiveFocus());
        QTest::keyClick(w, Qt::Key_Return); // blank: nothing happens
        QVERIFY(test::isShown(title));
        for (const char ch : QByteArrayLiteral("<b>x</b>"))
            QTest::keyClick(w, ch);
        QTRY_VERIFY(save->isEnabled());
        grab(w, u"calendar_quick_create.png"_s);
        click(w, save);
        QTRY_COMPARE_WITH_TIMEOUT(ToastController::instance()->message(), u"Đã tạo lịch."_s, 10000);
        QTRY_VERIFY(!test::isShown(test::findItem(w->contentItem(), u"quickCreateTitle"_s)));
        // The new event shows at once, its title as typed.
        QTRY_VERIFY_WITH_TIMEOUT(anyText(named(w, u"eventBlock"_s), u"<b>x</b>"_s), 10000);
        QTRY_VERIFY(anyText(named(w, u"eventTile"_s), u"<b>x</b>"_s));
        for (QQuickItem *b : named(w, u"eventBlock"_s)) {
            for (QQuickItem *t : b->findChildren<QQuickItem *>()) {
                if (t->inherits("QQuickText") && t->property("text").toString() == u"<b>x</b>"_s)
                    QCOMPARE(t->property("textFormat").toInt(), 0); // Text.PlainText
            }
        }
        // Half an hour is too short for the time over the title: the title still shows, inside the block.
        QQuickItem *block = nullptr;
        for (QQuickItem *b : named(w, u"eventBlock"_s))
            if (b->property("title").toString() == u"<b>x</b>"_s)
                block = b;
        QVERIFY(block);
        QCOMPARE(block->height(), 30.0);
        QQuickItem *blockTitle = nullptr;
        for (QQuickItem *t : block->findChildren<QQuickItem *>())
            if (t->inherits("QQuickText") && t->property("text").toString() == u"<b>x</b>"_s)
                blockTitle = t;
        QVERIFY(test::isShown(blockTitle));
        {
            // At the system's larger text sizes too.
            const auto restoreScale = qScopeGuard([scale = AppTheme::instance()->textScale()] { AppTheme::instance()->setTextScale(scale); });
            for (const qreal scale : {1.0, 1.3}) {
                AppTheme::instance()->setTextScale(scale);
                const QRectF titleRect = blockTitle->mapRectToItem(block, QRectF(0, 0, blockTitle->width(), blockTitle->height()));
                // The glyphs reach below the text's fixed line height: the font's own height must fit.
                const qreal glyphs = QFontMetricsF(blockTitle->property("font").value<QFont>()).height();
                QVERIFY2(titleRect.top() >= 0 && titleRect.top() + glyphs <= block->height() && titleRect.right() <= block->width(),
                         qPrintable(u"the title is clipped by its block at text scale "_s + QString::number(scale)));
            }
        }
        // The current time reads in the hour scale: it covers neither a block nor an hour label.
        QQuickItem *now = one(w, u"nowLabel"_s);
        QVERIFY(now);
        const auto sceneRect = [](QQuickItem *i) { return i->mapRectToScene(QRectF(0, 0, i->width(), i->height())); };
        QVERIFY(sceneRect(now).right() <= sceneRect(column).left());
        for (QQuickItem *hour : named(w, u"hourLabel"_s))
            QVERIFY2(!sceneRect(hour).intersects(sceneRect(now)), qPrintable(hour->property("text").toString()));
        grab(w, u"calendar_wide_day.png"_s);
    }

    void narrowLayout()
    {
        MainWindowApp &app = *m_app;
        QQuickWindow *w = open(app, QSize(600, 900));
        QVERIFY(w);
        QTRY_VERIFY(test::isShown(one(w, u"calendarMobileView"_s)));
        QTRY_VERIFY(!one(w, u"calendarDesktopView"_s));
        QVERIFY(test::isShown(one(w, u"compactMonthGrid"_s)));
        QCOMPARE(one(w, u"calendarPrev"_s)->property("tooltip").toString(), u"Tháng trước"_s);
        QTRY_VERIFY_WITH_TIMEOUT(anyText(named(w, u"eventTile"_s), u"Họp giao ban"_s), 10000);
        // The compact grid's days show the marks its page gives them.
        const QList<QQuickItem *> compactDays = test::shownItems(one(w, u"compactMonthGrid"_s), u"monthDayCell"_s);
        QCOMPARE(compactDays.size(), 42);
        QTRY_VERIFY(std::any_of(compactDays.cbegin(), compactDays.cend(), [](QQuickItem *d) {
            return d->property("dotCount").toInt() > 0 || !d->property("markTexts").toStringList().isEmpty();
        }));
        QVERIFY(test::isShown(one(w, u"systemNotifBell"_s)));
        grab(w, u"calendar_narrow_month.png"_s);

        ProviderContainer &c = app.scope().container();
        QObject *state = nullptr;
        for (QObject *o : one(w, u"calendarPage"_s)->children())
            if (o->inherits("kv::CalendarPageState"))
                state = o;
        QVERIFY(state && state->inherits("kv::CalendarPageState"));
        const QDate month = c.read(calendarMonthProvider)->month();
        const QDate day = c.read(calendarSelectedDayProvider)->day();
        QMetaObject::invokeMethod(state, "swipe", Q_ARG(qreal, 199));
        QCOMPARE(c.read(calendarMonthProvider)->month(), month);
        QMetaObject::invokeMethod(state, "swipe", Q_ARG(qreal, -200));
        QCOMPARE(c.read(calendarMonthProvider)->month(), month.addMonths(1));
        QCOMPARE(c.read(calendarSelectedDayProvider)->day(), day);

        // Week mode: the grid without slot taps, tooltips by week.
        c.read(calendarViewModeProvider)->setMode(CalendarViewMode::Week);
        QTRY_COMPARE(named(w, u"timeGridColumn"_s).size(), 7);
        QCOMPARE(one(w, u"calendarNext"_s)->property("tooltip").toString(), u"Tuần sau"_s);
        QVERIFY(!one(w, u"timeGridSlots"_s)->property("enabled").toBool()); // MouseArea's own flag
        grab(w, u"calendar_narrow_week.png"_s);

        // The plus button, reached by the keyboard, shows its ring and opens the new event on Return.
        AppRouter *router = c.read(routerProvider).get();
        QQuickItem *fab = one(w, u"calendarFab"_s);
        QVERIFY(fab);
        fab->forceActiveFocus(Qt::TabFocusReason);
        QTRY_VERIFY(fab->hasActiveFocus());
        QQuickItem *ring = fab->findChild<QQuickItem *>(u"focusRing"_s);
        QVERIFY(ring);
        QTRY_VERIFY(test::isShown(ring));
        QTest::keyClick(w, Qt::Key_Return);
        QTRY_COMPARE(router->currentPath(), u"/calendar/new"_s);
        router->back();
        QTRY_COMPARE(router->currentPath(), u"/calendar"_s);

        // The way back: opened without a page under it, the arrow leads to the "Khác" tab's branch.
        QVERIFY(!router->canPop());
        QQuickItem *back = one(w, u"calendarBack"_s);
        QVERIFY(test::isShown(back));
        QCOMPARE(back->property("tooltip").toString(), u"Quay lại"_s);
        click(w, back);
        QTRY_VERIFY(router->currentPath() != u"/calendar"_s);
        QCOMPARE(router->currentBranch(), 3);
    }

    // The search outlives the page, and every field shows it: typed wide, it is still in the field after
    // leaving and reopening the calendar, and in the narrow layout's field, where "Xoá" clears it.
    void searchShowsItsFilter()
    {
        MainWindowApp &app = *m_app;
        QQuickWindow *w = open(app, QSize(1280, 800));
        QVERIFY(w);
        ProviderContainer &c = app.scope().container();
        QQuickItem *field = one(w, u"calendarSearch"_s);
        QVERIFY(field);
        field->forceActiveFocus();
        QTRY_VERIFY(field->hasActiveFocus());
        for (const char ch : QByteArrayLiteral("giao ban "))
            QTest::keyClick(w, ch);
        QCOMPARE(c.read(calendarQueryProvider)->query(), u"giao ban"_s);

        AppRouter *router = c.read(routerProvider).get();
        router->go(u"/chat"_s);
        QTRY_VERIFY(!one(w, u"calendarPage"_s));
        router->go(u"/calendar"_s);
        QTRY_VERIFY(test::isShown(one(w, u"calendarDesktopView"_s)));
        QCOMPARE(one(w, u"calendarSearch"_s)->property("text").toString(), u"giao ban "_s);
        QCOMPARE(c.read(calendarQueryProvider)->query(), u"giao ban"_s);

        w->resize(QSize(600, 900));
        QTRY_VERIFY(test::isShown(one(w, u"calendarMobileView"_s)));
        QTRY_VERIFY(test::isShown(one(w, u"calendarSearch"_s)));
        QCOMPARE(one(w, u"calendarSearch"_s)->property("text").toString(), u"giao ban "_s);
        grab(w, u"calendar_narrow_search.png"_s);
        click(w, one(w, u"calendarSearchClear"_s));
        QCOMPARE(c.read(calendarQueryProvider)->query(), QString());
        QTRY_COMPARE(one(w, u"calendarSearch"_s)->property("text").toString(), QString());
        QVERIFY(!test::isShown(one(w, u"calendarSearchClear"_s)));
    }

    // A month cell takes the keyboard focus with a ring, and Enter selects its day.
    void monthCellFocus()
    {
        MainWindowApp &app = *m_app;
        QQuickWindow *w = open(app, QSize(1280, 800));
        QVERIFY(w);
        // The sidebar's month, once the wide view has replaced a narrow one left by an earlier test.
        QTRY_VERIFY(test::isShown(one(w, u"calendarDesktopView"_s)));
        const auto days = [w] { return test::shownItems(one(w, u"sidebarMonthGrid"_s), u"monthDayCell"_s); };
        QTRY_COMPARE(days().size(), 42);
        ProviderContainer &c = app.scope().container();
        const QDate first = gridStartOfMonth(c.read(calendarMonthProvider)->month());
        QQuickItem *cell = days().at(9);
        QVERIFY(cell->activeFocusOnTab());
        QVERIFY(!test::findItem(cell, u"focusRing"_s));
        cell->forceActiveFocus(Qt::TabFocusReason);
        QTRY_VERIFY(cell->hasActiveFocus());
        QQuickItem *ring = test::findItem(cell, u"focusRing"_s);
        QVERIFY(ring && ring->isVisible());
        QAccessibleInterface *reader = QAccessible::queryAccessibleInterface(cell);
        QVERIFY(reader);
        QCOMPARE(reader->role(), QAccessible::Button);
        QCOMPARE(reader->text(QAccessible::Name), first.addDays(9).toString(u"dd/MM/yyyy"_s));
        QTest::keyClick(w, Qt::Key_Return);
        QTRY_COMPARE(c.read(calendarSelectedDayProvider)->day(), first.addDays(9));
        grab(w, u"calendar_month_focus.png"_s);

        // The next month's day in the same place has its own name.
        const QDate month = c.read(calendarMonthProvider)->month();
        click(w, one(w, u"calendarNext"_s));
        QTRY_COMPARE(c.read(calendarMonthProvider)->month(), month.addMonths(1));
        const QDate next = gridStartOfMonth(month.addMonths(1));
        QTRY_COMPARE(QAccessible::queryAccessibleInterface(days().at(9))->text(QAccessible::Name),
                     next.addDays(9).toString(u"dd/MM/yyyy"_s));
    }

    // The detail page of the seeded weekly report for its creator, with a markup-free title and the
    // creator's actions.
    void eventDetailPage()
    {
        MainWindowApp &app = *m_app;
        QQuickWindow *w = open(app, QSize(1280, 800));
        QVERIFY(w);
        ProviderContainer &c = app.scope().container();
        c.read(routerProvider)->push(u"/calendar/e1000000-0000-4000-8000-000000000005"_s);
        QTRY_VERIFY_WITH_TIMEOUT(test::isShown(one(w, u"eventDetailTitle"_s)), 10000);
        QCOMPARE(one(w, u"eventDetailTitle"_s)->property("text").toString(), u"Báo cáo tuần"_s);
        QVERIFY(test::isShown(one(w, u"eventManage"_s)));
        QCOMPARE(one(w, u"eventCancel"_s)->property("text").toString(), u"Huỷ cả chuỗi"_s);
        QCOMPARE(one(w, u"participantsHeading"_s)->property("text").toString(), u"Người tham gia (1)"_s);
        grab(w, u"calendar_event_detail_wide.png"_s);
        click(w, one(w, u"eventManage"_s));
        QTRY_VERIFY(test::findItem(w->contentItem(), u"manageOccurrencesSheet"_s));
        QQuickItem *sheet = test::findItem(w->contentItem(), u"manageOccurrencesSheet"_s);
        QTRY_VERIFY(test::shownItems(sheet, u"occurrenceRow"_s).size() >= 3);
        QVERIFY(!test::findItem(sheet, u"occurrencesSave"_s)->property("enabled").toBool());
        click(w, test::shownItems(sheet, u"occurrenceRow"_s).first());
        QTRY_VERIFY(test::findItem(sheet, u"occurrencesSave"_s)->property("enabled").toBool());
        QCOMPARE(test::findItem(sheet, u"occurrencesSummary"_s)->property("text").toString(), u"Bỏ 1 buổi"_s);
        // The series is longer than the sheet may be: the rows scroll, "Lưu" stays in view.
        QQuickItem *save = test::findItem(sheet, u"occurrencesSave"_s);
        QQuickItem *viewport = sheet->parentItem()->parentItem()->parentItem(); // the sheet's own flickable
        QVERIFY(test::findItem(sheet, u"pickerBody"_s)->property("interactive").toBool());
        const QRectF inView = save->mapRectToItem(viewport, QRectF(0, 0, save->width(), save->height()));
        QVERIFY2(inView.top() >= 0 && inView.bottom() <= viewport->height(), "the save button is out of view");
        grab(w, u"calendar_manage_occurrences.png"_s);
        QTest::keyClick(w, Qt::Key_Escape);
        QTRY_VERIFY(!test::findItem(w->contentItem(), u"manageOccurrencesSheet"_s));
        c.read(routerProvider)->pop();
    }
    // The swap sheet the day list opens, reached through the duty feature's URL: started at the
    // chosen day, it asks for the colleague and offers "Huỷ" as the way out.
    void swapSheet_data()
    {
        QTest::addColumn<QSize>("size");
        QTest::newRow("wide") << QSize(1280, 800);
    }
    void swapSheet()
    {
        QFETCH(QSize, size);
        MainWindowApp &app = *m_app;
        QQuickWindow *w = open(app, size);
        QVERIFY(w);
        ProviderContainer &c = app.scope().container();
        const QDate today = calendarToday();
        c.read(calendarSelectedDayProvider)->select(today.addDays(15 - today.dayOfWeek())); // Monday after next
        QQuickItem *list = nullptr;
        QTRY_VERIFY((list = one(w, u"dayEventList"_s)) != nullptr);
        QTRY_VERIFY_WITH_TIMEOUT(test::isShown(one(w, u"dutyDayBanner"_s)), 10000);
        QVERIFY(QMetaObject::invokeMethod(list, "openSwapSheet"));
        QTRY_VERIFY(test::findItem(w->contentItem(), u"dutySwapSheet"_s));
        QQuickItem *sheet = test::findItem(w->contentItem(), u"dutySwapSheet"_s);
        QTRY_VERIFY(test::isShown(sheet));
        QCOMPARE(test::findItem(sheet, u"pickerSubtitle"_s)->property("text").toString(), u"Chọn đồng nghiệp muốn đổi ca cùng"_s);
        QTRY_VERIFY_WITH_TIMEOUT(test::shownItems(sheet, u"swapColleagueTile"_s).size() >= 2, 10000);
        QCOMPARE(test::findItem(sheet, u"swapSecondary"_s)->property("text").toString(), u"Huỷ"_s);
        QVERIFY(!test::findItem(sheet, u"swapPrimary"_s)->property("enabled").toBool());
        QVERIFY(test::findItem(sheet, u"swapSummary"_s)->property("text").toString().startsWith(u"Bạn: "_s));
        QCOMPARE(test::isShown(test::findItem(sheet, u"pickerClose"_s)), size.width() > 1000);
        grab(w, size.width() > 1000 ? u"calendar_swap_sheet_wide.png"_s : u"calendar_swap_sheet_narrow.png"_s);
    }

};

QTEST_MAIN(TestCalendarView)
#include "tst_calendar_view.moc"
