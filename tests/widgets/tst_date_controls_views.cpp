#include "test_env.h"

#include "app_calendar/calendar_kit.h"
#include "app_calendar/date_pickers.h"
#include "app_calendar/month_day_cell.h"
#include "app_calendar/month_marks.h"
#include "app_theme.h"
#include "brand_fonts.h"
#include "utils/clock.h"

#include <QColor>
#include <QImage>
#include <QQmlApplicationEngine>
#include <QQmlContext>
#include <QQmlProperty>
#include <QQmlComponent>
#include <QQmlExtensionPlugin>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QSignalSpy>
#include <QTest>

#include <memory>
#include <utility>

Q_IMPORT_QML_PLUGIN(Kestrovane_ThemePlugin)
Q_IMPORT_QML_PLUGIN(Kestrovane_WidgetsPlugin)

namespace tst_date_controls_views {

using namespace kv;

namespace {

void collect(QQuickItem *item, const QString &name, QList<QQuickItem *> &out)
{
    if (!item)
        return;
    if (item->objectName() == name)
        out.append(item);
    const auto children = item->childItems();
    for (QQuickItem *child : children)
        collect(child, name, out);
}

QList<QQuickItem *> findAll(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> out;
    collect(root, name, out);
    return out;
}

QQuickItem *find(QQuickItem *root, const QString &name)
{
    const QList<QQuickItem *> all = findAll(root, name);
    return all.isEmpty() ? nullptr : all.constFirst();
}

QString text(QQuickItem *item)
{
    return item ? item->property("text").toString() : QStringLiteral("<missing>");
}

// The first visible item of that name whose text reads `label`.
QQuickItem *withText(QQuickItem *root, const QString &name, const QString &label)
{
    for (QQuickItem *item : findAll(root, name)) {
        if (item->isVisible() && text(item) == label)
            return item;
    }
    return nullptr;
}

// Parameters, unlike a lambda's captures, live in the coroutine's frame.
QCoro::Task<> chooseMute(QQuickItem *context, std::optional<MuteOption> *chosen, bool *finished)
{
    std::optional<MuteOption> answer = co_await DatePickers::instance()->muteDurationSheet(context);
    *chosen = answer;
    *finished = true;
}

QDateTime local(int y, int m, int d, int h = 0, int min = 0)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::LocalTime);
}

// Marks kept by the test, by day.
class FakeMarks : public MonthMarks
{
public:
    QHash<QDate, QList<MonthMark>> byDay;
    QList<MonthMark> marksOn(QDate day) const override { return byDay.value(day); }
};

} // namespace

// The date controls and input views as a person sees them, offscreen: texts, what is enabled, what
// a tap answers, and the grabs in light and dark, wide and narrow.
class TestDateControlsViews : public QObject
{
    Q_OBJECT

    std::unique_ptr<QQmlApplicationEngine> m_engine;
    QQuickWindow *m_window = nullptr;
    std::unique_ptr<FakeClock> m_clock;

    bool load(const QString &scene, QSize size = QSize(1280, 800))
    {
        m_engine = std::make_unique<QQmlApplicationEngine>();
        m_engine->addImportPath(QStringLiteral("qrc:/"));
        m_engine->load(QUrl(QStringLiteral("qrc:/scenes/") + scene));
        if (m_engine->rootObjects().size() != 1)
            return false;
        m_window = qobject_cast<QQuickWindow *>(m_engine->rootObjects().constFirst());
        if (!m_window)
            return false;
        m_window->resize(size);
        return QTest::qWaitForWindowExposed(m_window) && QTest::qWaitFor([&] { return m_window->size() == size; });
    }
    QQuickItem *root() const { return m_window->contentItem(); }
    QQuickItem *anchor() const { return find(root(), QStringLiteral("anchor")); }

    void click(QQuickItem *item)
    {
        QVERIFY2(item, "nothing to click");
        const QPointF centre = item->mapToScene(QPointF(item->width() / 2, item->height() / 2));
        QTest::mouseClick(m_window, Qt::LeftButton, {}, centre.toPoint());
    }

    void clickAt(QQuickItem *item, QPointF at)
    {
        QVERIFY2(item, "nothing to click");
        QTest::mouseClick(m_window, Qt::LeftButton, {}, item->mapToScene(at).toPoint());
    }

    // The colours drawn over an item, from a grab of the window.
    QList<QRgb> colorsIn(const QImage &shown, QQuickItem *item) const
    {
        const qreal dpr = shown.devicePixelRatio();
        const QRect area = QRectF(item->mapToScene(QPointF(0, 0)) * dpr, item->size() * dpr).toRect();
        QList<QRgb> out;
        for (int y = area.top(); y <= area.bottom(); ++y) {
            for (int x = area.left(); x <= area.right(); ++x) {
                const QRgb c = shown.pixel(x, y) | 0xff000000u;
                if (!out.contains(c))
                    out.append(c);
            }
        }
        return out;
    }

    // Waits until the sheet has opened and its enter transition is over.
    bool waitOpened(QObject *sheet)
    {
        return sheet && QTest::qWaitFor([sheet] { return sheet->property("opened").toBool(); })
               && QTest::qWaitFor([sheet] { return sheet->property("opacity").toReal() == 1.0; });
    }

    void grab(const QString &name)
    {
        const QImage image = m_window->grabWindow();
        QVERIFY(!image.isNull());
        kv::test::saveArtifact(image, name + QStringLiteral(".png"));
    }

private Q_SLOTS:
    void initTestCase()
    {
        kv::test::initTestEnvironment();
        kv::loadBrandFonts();
        m_clock = std::make_unique<FakeClock>(local(2025, 3, 5, 8, 0).toUTC());
        setClock(m_clock.get());
    }
    void cleanupTestCase() { setClock(nullptr); }

    // A day given a mark source shows the source's marks for its own date, follows the source's changes
    // and its own date, and leaves the `marks` list aside until the source is taken away.
    void dayCellReadsItsMarksFromASource()
    {
        MonthDayCell cell;
        cell.setVariant(MonthGridDays::Full);
        cell.setSize(QSizeF(150, 140));
        const QDate first(2025, 3, 5);
        const QDate second(2025, 3, 6);
        const auto dayOf = [](QDate d) { return QVariantMap{{u"date"_s, QDateTime(d, QTime(0, 0))}, {u"inMonth"_s, true}}; };
        cell.setDay(dayOf(first));
        cell.setMarks({QVariantMap{{u"color"_s, u"#ff0000"_s}, {u"label"_s, u"từ danh sách"_s}}});
        QCOMPARE(cell.markTexts(), QStringList{u"từ danh sách"_s});

        FakeMarks source;
        source.byDay[first] = {MonthMark{Qt::blue, u"08:30  Họp"_s, false}};
        source.byDay[second] = {MonthMark{Qt::green, u"📋 Trực nhật: An"_s, false}, MonthMark{Qt::red, u"Hủy"_s, true}};
        cell.setMarkSource(&source);
        QCOMPARE(cell.markTexts(), QStringList{u"08:30  Họp"_s});
        cell.setMarks({}); // the list does not count while a source gives the marks
        QCOMPARE(cell.markTexts(), QStringList{u"08:30  Họp"_s});

        source.byDay[first].append(MonthMark{Qt::gray, u"Đào tạo"_s, false});
        Q_EMIT source.marksChanged();
        QCOMPARE(cell.markTexts(), (QStringList{u"08:30  Họp"_s, u"Đào tạo"_s}));

        cell.setDay(dayOf(second));
        QCOMPARE(cell.markTexts(), (QStringList{u"📋 Trực nhật: An"_s, u"Hủy"_s}));

        cell.setMarkSource(nullptr);
        QCOMPARE(cell.markTexts(), QStringList{});
    }
    // A day given the grid's days reads its own entry, and again when the month or the selection
    // changes.
    void dayCellFollowsTheGridsDays()
    {
        MonthGridDays days;
        days.setMonth(local(2025, 3, 1, 0, 0));
        days.setSelected(local(2025, 3, 5, 0, 0));
        MonthDayCell cell;
        cell.setGridDays(&days);
        cell.setDayIndex(2); // the grid starts on Monday 24 February
        QCOMPARE(cell.date(), local(2025, 2, 26, 0, 0));
        QCOMPARE(cell.text(), u"26"_s);
        QCOMPARE(cell.day().value(u"isSelected"_s).toBool(), false);

        cell.setDayIndex(9);
        QCOMPARE(cell.date(), local(2025, 3, 5, 0, 0));
        QCOMPARE(cell.day().value(u"isSelected"_s).toBool(), true);
        QSignalSpy dayChanged(&cell, &MonthDayCell::dayChanged);
        days.setSelected(local(2025, 3, 6, 0, 0));
        QCOMPARE(dayChanged.size(), 1);
        QCOMPARE(cell.day().value(u"isSelected"_s).toBool(), false);

        days.setMonth(local(2025, 4, 10, 0, 0)); // April's grid starts on Monday 31 March
        QCOMPARE(cell.date(), local(2025, 4, 9, 0, 0));
        QCOMPARE(cell.day().value(u"inMonth"_s).toBool(), true);
        cell.setGridDays(nullptr); // the last day read stays
        QCOMPARE(cell.date(), local(2025, 4, 9, 0, 0));
    }
    void cleanup()
    {
        m_engine.reset();
        m_window = nullptr;
        AppTheme::instance()->setDark(false);
    }

    void looks_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::addColumn<QSize>("size");
        QTest::newRow("light wide") << false << QSize(1280, 800);
        QTest::newRow("dark wide") << true << QSize(1280, 800);
        QTest::newRow("light narrow") << false << QSize(420, 860);
        QTest::newRow("dark narrow") << true << QSize(420, 860);
    }

    // The single-day picker with the time box: today 18:00 at first, a typed "7:5" shows "07:05",
    // another day keeps the time, and "Xong" answers that day at that time.
    void singlePickerWithTime_data() { looks_data(); }
    void singlePickerWithTime()
    {
        QFETCH(bool, dark);
        QFETCH(QSize, size);
        AppTheme::instance()->setDark(dark);
        QVERIFY(load(QStringLiteral("DateControlsScene.qml"), size));
        const bool wide = size.width() >= 900;

        std::optional<DatePickResult> answer;
        AppDatePickerArgs args;
        args.withTime = true;
        args.title = QStringLiteral("Hạn hoàn thành");
        QObject *sheet = DatePickers::instance()->showAppDatePicker(anchor(), args,
                                                                    [&answer](DatePickResult r) { answer = r; });
        QVERIFY(waitOpened(sheet));
        QCOMPARE(sheet->property("wide").toBool(), wide);
        QCOMPARE(text(find(root(), QStringLiteral("calendarSummary"))), QStringLiteral("T4, 05/03/2025"));
        QQuickItem *timeBox = find(root(), QStringLiteral("calendarTimeBox"));
        QCOMPARE(text(timeBox), QStringLiteral("18:00"));
        QCOMPARE(text(find(root(), QStringLiteral("calendarMonthTitle"))), QStringLiteral("Tháng 3 năm 2025"));
        QVERIFY(!find(root(), QStringLiteral("clearButton"))->isVisible());
        QCOMPARE(findAll(root(), QStringLiteral("dayCell")).size(), 42);
        QCOMPARE(findAll(root(), QStringLiteral("calendarChip")).size(), 4);
        grab(QStringLiteral("date_picker_%1_%2").arg(dark ? u"dark" : u"light", wide ? u"wide" : u"narrow"));

        click(timeBox);
        QTRY_VERIFY(timeBox->hasActiveFocus());
        QTest::keyClick(m_window, Qt::Key_A, Qt::ControlModifier);
        for (char c : {'7', ':', '5'})
            QTest::keyClick(m_window, c);
        QTest::keyClick(m_window, Qt::Key_Return);
        QTRY_COMPARE(text(timeBox), QStringLiteral("07:05"));

        click(withText(root(), QStringLiteral("dayCell"), QStringLiteral("20")));
        QTRY_COMPARE(text(find(root(), QStringLiteral("calendarSummary"))), QStringLiteral("T5, 20/03/2025"));
        click(find(root(), QStringLiteral("doneButton")));
        QTRY_VERIFY(answer.has_value());
        QCOMPARE(answer->date, local(2025, 3, 20, 7, 5));
    }

    // The task date field from QML: no "Xoá" without a value, "Huỷ" answers undefined; with a value
    // "Xoá" answers "clear"; Escape dismisses with undefined.
    void ruvaFromQml()
    {
        QVERIFY(load(QStringLiteral("DateControlsScene.qml")));
        QVariant shown;
        QMetaObject::invokeMethod(m_window, "openRuva", Q_RETURN_ARG(QVariant, shown), Q_ARG(QVariant, QVariant()));
        QTRY_VERIFY(find(root(), QStringLiteral("cancelButton")) && find(root(), QStringLiteral("cancelButton"))->isVisible());
        QTest::qWait(200);
        QVERIFY(!find(root(), QStringLiteral("clearButton"))->isVisible());
        // Today is the earliest day: yesterday is muted and ignores taps.
        QQuickItem *yesterday = withText(root(), QStringLiteral("dayCell"), QStringLiteral("4"));
        QVERIFY(yesterday->property("blocked").toBool());
        click(find(root(), QStringLiteral("cancelButton")));
        QTRY_COMPARE(m_window->property("answers").toInt(), 1);
        QMetaObject::invokeMethod(m_window, "resultText", Q_RETURN_ARG(QVariant, shown));
        QCOMPARE(shown.toString(), QStringLiteral("undefined"));

        QTRY_VERIFY(!find(root(), QStringLiteral("appCalendar")));
        QMetaObject::invokeMethod(m_window, "openRuva", Q_RETURN_ARG(QVariant, shown),
                                  Q_ARG(QVariant, QVariant(local(2025, 3, 10, 9, 30))));
        QQuickItem *clear = nullptr;
        QTRY_VERIFY((clear = find(root(), QStringLiteral("clearButton"))) && clear->isVisible());
        QCOMPARE(text(find(root(), QStringLiteral("calendarTimeBox"))), QStringLiteral("09:30"));
        QTest::qWait(200);
        click(clear);
        QTRY_COMPARE(m_window->property("answers").toInt(), 2);
        QMetaObject::invokeMethod(m_window, "resultText", Q_RETURN_ARG(QVariant, shown));
        QCOMPARE(shown.toString(), QStringLiteral("clear"));

        QTRY_VERIFY(!find(root(), QStringLiteral("appCalendar")));
        QMetaObject::invokeMethod(m_window, "openRuva", Q_RETURN_ARG(QVariant, shown), Q_ARG(QVariant, QVariant()));
        QTRY_VERIFY(find(root(), QStringLiteral("appCalendar")));
        QTest::qWait(200);
        QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_COMPARE(m_window->property("answers").toInt(), 3);
        QMetaObject::invokeMethod(m_window, "resultText", Q_RETURN_ARG(QVariant, shown));
        QCOMPARE(shown.toString(), QStringLiteral("undefined"));
    }

    // The range picker from QML: taps 05 then 03 give 03–05 by hand; a preset chip answers at once.
    void rangeFromQml_data() { looks_data(); }
    void rangeFromQml()
    {
        QFETCH(bool, dark);
        QFETCH(QSize, size);
        AppTheme::instance()->setDark(dark);
        QVERIFY(load(QStringLiteral("DateControlsScene.qml"), size));
        QVariant ret;
        QMetaObject::invokeMethod(m_window, "openRange", Q_RETURN_ARG(QVariant, ret));
        QVERIFY(waitOpened(ret.value<QObject *>()));
        QCOMPARE(text(find(root(), QStringLiteral("calendarSummary"))), QStringLiteral("10/03/2025 – 12/03/2025"));
        QCOMPARE(text(find(root(), QStringLiteral("calendarTitle"))), QStringLiteral("Khoảng thời gian"));
        click(withText(root(), QStringLiteral("dayCell"), QStringLiteral("5")));
        QTRY_COMPARE(text(find(root(), QStringLiteral("calendarSummary"))), QStringLiteral("05/03/2025"));
        click(withText(root(), QStringLiteral("dayCell"), QStringLiteral("3")));
        QTRY_COMPARE(text(find(root(), QStringLiteral("calendarSummary"))), QStringLiteral("03/03/2025 – 05/03/2025"));
        QTest::qWait(300); // the selection circles fade in
        grab(QStringLiteral("range_picker_%1_%2").arg(dark ? u"dark" : u"light", size.width() >= 900 ? u"wide" : u"narrow"));
        click(find(root(), QStringLiteral("doneButton")));
        QTRY_COMPARE(m_window->property("answers").toInt(), 1);
        QMetaObject::invokeMethod(m_window, "resultText", Q_RETURN_ARG(QVariant, ret));
        QCOMPARE(ret.toString(), QStringLiteral("null 03/03-05/03"));

        QTRY_VERIFY(!find(root(), QStringLiteral("appCalendar")));
        QMetaObject::invokeMethod(m_window, "openRange", Q_RETURN_ARG(QVariant, ret));
        QVERIFY(waitOpened(ret.value<QObject *>()));
        click(withText(root(), QStringLiteral("calendarChip"), QStringLiteral("Tất cả")));
        QTRY_COMPARE(m_window->property("answers").toInt(), 2);
        QMetaObject::invokeMethod(m_window, "resultText", Q_RETURN_ARG(QVariant, ret));
        QCOMPARE(ret.toString(), QStringLiteral("all null"));
    }

    // The date spinner: before the bound the status names it and "Xong" is disabled; moving to July
    // through the month menu enables it, and "Xong" answers that day.
    void dateSpinner_data() { looks_data(); }
    void dateSpinner()
    {
        QFETCH(bool, dark);
        QFETCH(QSize, size);
        AppTheme::instance()->setDark(dark);
        QVERIFY(load(QStringLiteral("DateControlsScene.qml"), size));
        const QString suffix = QStringLiteral("%1_%2").arg(dark ? u"dark" : u"light", size.width() >= 900 ? u"wide" : u"narrow");
        std::optional<std::optional<QDateTime>> answer;
        QObject *sheet = DatePickers::instance()->showAppDateSpinner(
            anchor(), QDate(2025, 6, 10), QStringLiteral("Ngày bắt đầu"), QDate(2025, 6, 15),
            [&answer](std::optional<QDateTime> r) { answer = r; });
        QVERIFY(waitOpened(sheet));
        QQuickItem *status = find(root(), QStringLiteral("spinnerStatus"));
        QCOMPARE(text(status), QStringLiteral("Phải từ 15/06/2025 trở đi."));
        QCOMPARE(status->property("color").value<QColor>(), QColor(QStringLiteral("#DC2626")));
        QQuickItem *done = find(root(), QStringLiteral("doneButton"));
        QVERIFY(!done->isEnabled());
        QVERIFY(!find(root(), QStringLiteral("todayButton"))->isVisible());

        QQuickItem *monthBox = find(find(root(), QStringLiteral("monthSpinner")), QStringLiteral("spinnerBox"));
        QCOMPARE(text(find(monthBox, QStringLiteral("spinnerValue"))), QStringLiteral("Th 6"));
        click(monthBox);
        QQuickItem *july = nullptr;
        QTRY_VERIFY((july = withText(root(), QStringLiteral("spinnerItem"), QStringLiteral("Th 7"))));
        // The current month sits in the middle of the open menu.
        QQuickItem *list = find(root(), QStringLiteral("monthSpinner"))->property("menuList").value<QQuickItem *>();
        QTRY_COMPARE(list->property("contentY").toReal(), 90.0);
        QTest::qWait(150);
        grab(QStringLiteral("date_spinner_menu_") + suffix);
        click(july);
        QTRY_COMPARE(text(status), QStringLiteral("10/07/2025"));
        QVERIFY(done->isEnabled());
        grab(QStringLiteral("date_spinner_") + suffix);
        click(done);
        QTRY_VERIFY(answer.has_value());
        QCOMPARE(*answer, std::optional<QDateTime>(local(2025, 7, 10)));
    }

    // The month spinner's "Về hôm nay" answers the first day of the current month.
    void monthSpinnerToday()
    {
        QVERIFY(load(QStringLiteral("DateControlsScene.qml")));
        std::optional<std::optional<QDateTime>> answer;
        QObject *sheet = DatePickers::instance()->showAppMonthSpinner(anchor(), QDate(2025, 3, 1),
                                                                      [&answer](std::optional<QDateTime> r) { answer = r; });
        QVERIFY(waitOpened(sheet));
        QCOMPARE(text(find(root(), QStringLiteral("spinnerTitle"))), QStringLiteral("Chuyển nhanh"));
        QCOMPARE(text(find(root(), QStringLiteral("spinnerStatus"))), QStringLiteral("Tháng 3 năm 2025"));
        QVERIFY(!find(root(), QStringLiteral("daySpinner")));
        grab(QStringLiteral("month_spinner"));
        click(find(root(), QStringLiteral("todayButton")));
        QTRY_VERIFY(answer.has_value());
        QCOMPARE(*answer, std::optional<QDateTime>(local(2025, 3, 1)));
    }

    // The mute chooser: a row answers its option; "Huỷ" (wide) and Escape (narrow) answer none.
    void muteSheet_data() { looks_data(); }
    void muteSheet()
    {
        QFETCH(bool, dark);
        QFETCH(QSize, size);
        AppTheme::instance()->setDark(dark);
        const bool wide = size.width() >= 900;
        QVERIFY(load(QStringLiteral("DateControlsScene.qml"), size));
        QVariant ret;
        QMetaObject::invokeMethod(m_window, "openMute", Q_RETURN_ARG(QVariant, ret));
        QVERIFY(waitOpened(ret.value<QObject *>()));
        const QList<QQuickItem *> rows = findAll(root(), QStringLiteral("muteRow"));
        QCOMPARE(rows.size(), 5);
        grab(QStringLiteral("mute_sheet_%1_%2").arg(dark ? u"dark" : u"light", wide ? u"wide" : u"narrow"));
        click(rows.at(1));
        QTRY_COMPARE(m_window->property("answers").toInt(), 1);
        QMetaObject::invokeMethod(m_window, "resultText", Q_RETURN_ARG(QVariant, ret));
        QCOMPARE(ret.toString(), QStringLiteral("trong 1 giờ 3600"));

        QTRY_VERIFY(!find(root(), QStringLiteral("muteDurationSheet")));
        QMetaObject::invokeMethod(m_window, "openMute", Q_RETURN_ARG(QVariant, ret));
        QVERIFY(waitOpened(ret.value<QObject *>()));
        QCOMPARE(find(root(), QStringLiteral("muteCancel"))->isVisible(), wide);
        if (wide)
            click(find(root(), QStringLiteral("muteCancel")));
        else
            QTest::keyClick(m_window, Qt::Key_Escape);
        QTRY_COMPARE(m_window->property("answers").toInt(), 2);
        QMetaObject::invokeMethod(m_window, "resultText", Q_RETURN_ARG(QVariant, ret));
        QCOMPARE(ret.toString(), QStringLiteral("undefined"));
    }

    // The coroutine form answers like the callback, and a context without a window answers none.
    void coroutineForm()
    {
        QVERIFY(load(QStringLiteral("DateControlsScene.qml")));
        std::optional<MuteOption> chosen;
        bool finished = false;
        auto task = chooseMute(anchor(), &chosen, &finished);
        QQuickItem *row = nullptr;
        QTRY_VERIFY(findAll(root(), QStringLiteral("muteRow")).size() == 5);
        QTest::qWait(200);
        row = findAll(root(), QStringLiteral("muteRow")).constLast();
        click(row);
        QTRY_VERIFY(finished);
        QVERIFY(chosen.has_value());
        QCOMPARE(chosen->label, QStringLiteral("đến khi tôi bật lại"));
        QVERIFY(!chosen->duration);

        QQuickItem orphan;
        std::optional<DatePickResult> none;
        QVERIFY(!DatePickers::instance()->showAppDatePicker(&orphan, AppDatePickerArgs{}, [&none](DatePickResult r) { none = r; }));
        QVERIFY(none.has_value() && none->isNone());
    }

    // The month grid in both looks, and the input views.
    // Without a month the grid shows today's month by the program's clock, today selected.
    void monthGridFollowsTheClock()
    {
        QQmlEngine engine;
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent component(&engine);
        component.setData("import Kestrovane.Widgets\nAppMonthGrid { width: 280 }\n",
                          QUrl(QStringLiteral("qrc:/scenes/ClockGrid.qml")));
        std::unique_ptr<QObject> grid(component.create());
        QVERIFY2(grid, qPrintable(component.errorString()));
        const QList<QQuickItem *> cells = findAll(qobject_cast<QQuickItem *>(grid.get()), QStringLiteral("monthDayCell"));
        QCOMPARE(cells.size(), 42);
        QCOMPARE(text(cells.first()), QStringLiteral("24")); // March 2025 from Monday 24 February
        QCOMPARE(text(cells.at(9)), QStringLiteral("5"));
        QVERIFY(cells.at(9)->property("day").toMap().value(QStringLiteral("isSelected")).toBool());
    }

    void monthGridAndInputs_data()
    {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }
    void monthGridAndInputs()
    {
        QFETCH(bool, dark);
        AppTheme::instance()->setDark(dark);
        QVERIFY(load(QStringLiteral("MonthGridScene.qml")));
        QQuickItem *compact = find(root(), QStringLiteral("compactGrid"));
        const QList<QQuickItem *> cells = findAll(compact, QStringLiteral("monthDayCell"));
        QCOMPARE(cells.size(), 42);
        QCOMPARE(text(cells.first()), QStringLiteral("26")); // June 2025 starts on Monday 26 May
        QCOMPARE(text(cells.last()), QStringLiteral("6"));
        // What a screen reader says of a day.
        QCOMPARE(QQmlProperty::read(cells.at(2), QStringLiteral("Accessible.name"), qmlContext(cells.at(2))).toString(),
                 QStringLiteral("28/05/2025"));
        // Short compact cells show dots: three for three marks, at most three for five, in the marks'
        // colours.
        QCOMPARE(cells.at(15)->property("dotCount").toInt(), 3); // 10 June
        QCOMPARE(cells.at(17)->property("dotCount").toInt(), 3); // 12 June, five marks
        QCOMPARE(cells.at(14)->property("dotCount").toInt(), 0);
        QTest::qWait(50);
        const QImage shown = m_window->grabWindow();
        const QList<QRgb> dots = colorsIn(shown, cells.at(17));
        for (const char *color : {"#2563EB", "#DC2626", "#D97706"})
            QVERIFY2(dots.contains(QColor(QLatin1String(color)).rgb()), color);
        QVERIFY(!dots.contains(QColor(QStringLiteral("#7C3AED")).rgb()));
        QVERIFY(!colorsIn(shown, cells.at(14)).contains(QColor(QStringLiteral("#2563EB")).rgb()));

        QQuickItem *full = find(root(), QStringLiteral("fullGrid"));
        const QList<QQuickItem *> fullCells = findAll(full, QStringLiteral("fullDayCell"));
        QCOMPARE(fullCells.size(), 42);
        QCOMPARE(text(fullCells.at(6)), QStringLiteral("1 tháng 6"));
        QCOMPARE(fullCells.at(23)->height(), 100.0);
        // 18 June: four marks in a cell 100 high give one chip and "+3 nữa".
        QCOMPARE(fullCells.at(23)->property("markTexts").toStringList(), QStringList{QStringLiteral("Ca trực 1")});
        QCOMPARE(fullCells.at(23)->property("moreText").toString(), QStringLiteral("+3 nữa"));
        QVERIFY(colorsIn(shown, fullCells.at(23)).contains(QColor(QStringLiteral("#2563EB")).rgb())); // the chip's dot
        QCOMPARE(fullCells.at(22)->property("moreText").toString(), QString());
        // A chip with an action takes the tap; the day itself reports the day.
        clickAt(fullCells.at(23), QPointF(40, 34 + 11));
        QTRY_COMPARE(m_window->property("chipTaps").toInt(), 1);
        QVERIFY(m_window->property("tappedDay").isNull() || !m_window->property("tappedDay").isValid());
        click(cells.at(2));
        QTRY_COMPARE(m_window->property("tappedDay").toDateTime(), local(2025, 5, 28));

        // The password field starts hidden; the eye shows and hides it; read-only has no eye.
        QQuickItem *password = find(root(), QStringLiteral("passwordField"));
        QQuickItem *input = find(password, QStringLiteral("styledFieldInput"));
        QCOMPARE(input->property("echoMode").toInt(), 2); // TextInput.Password
        QQuickItem *eye = find(password, QStringLiteral("styledFieldEye"));
        click(eye);
        QTRY_COMPARE(input->property("echoMode").toInt(), 0);
        click(eye);
        QTRY_COMPARE(input->property("echoMode").toInt(), 2);
        QQuickItem *readOnly = find(root(), QStringLiteral("readOnlyField"));
        QVERIFY(!find(readOnly, QStringLiteral("styledFieldEye"))->isVisible());
        click(find(readOnly, QStringLiteral("styledFieldInput")));
        QCOMPARE(find(readOnly, QStringLiteral("styledFieldBox"))->property("border").value<QObject *>()->property("width").toReal(), 0.0);
        QVERIFY(!find(readOnly, QStringLiteral("styledFieldGlow"))->isVisible());

        click(find(root(), QStringLiteral("searchPillBox")));
        QObject *router = m_window->findChild<QObject *>(QStringLiteral("router"));
        QTRY_COMPARE(router->property("pushed").toStringList(), QStringList{QStringLiteral("/search")});
        QTest::qWait(200);
        grab(QStringLiteral("month_grid_%1").arg(dark ? u"dark" : u"light"));
    }

    // The days keep their nodes from month to month: July after June (fewer chips, other numbers)
    // must look as July drawn afresh, and June again (the chips come back) as June drawn afresh.
    void monthChangeDrawsTheMonthAnew_data() { monthGridAndInputs_data(); }
    void monthChangeDrawsTheMonthAnew()
    {
        QFETCH(bool, dark);
        AppTheme::instance()->setDark(dark);
        QVERIFY(load(QStringLiteral("MonthGridScene.qml")));
        QList<QQuickItem *> grids{find(root(), QStringLiteral("compactGrid")), find(root(), QStringLiteral("fullGrid"))};
        const auto shot = [&] {
            QTest::qWait(50);
            const QImage shown = m_window->grabWindow();
            const qreal dpr = shown.devicePixelRatio();
            QList<QImage> out;
            for (QQuickItem *grid : grids)
                out.append(shown.copy(QRectF(grid->mapToScene(QPointF(0, 0)) * dpr, grid->size() * dpr).toRect()));
            return out;
        };
        const auto showMonth = [&](int month) {
            for (QQuickItem *grid : grids)
                grid->setProperty("month", local(2025, month, 1));
        };
        // Out of the window and back: the days' nodes are made again.
        const auto drawAfresh = [&] {
            for (QQuickItem *grid : grids) {
                QQuickItem *parent = grid->parentItem();
                const QList<QQuickItem *> siblings = parent->childItems();
                QQuickItem *next = siblings.value(siblings.indexOf(grid) + 1);
                grid->setParentItem(nullptr);
                grid->setParentItem(parent);
                if (next)
                    grid->stackBefore(next);
            }
            return shot();
        };
        const auto compare = [&](const QList<QImage> &kept, const QList<QImage> &fresh, const QString &name) {
            for (int i = 0; i < grids.size(); ++i) {
                if (kept.at(i) == fresh.at(i))
                    continue;
                kv::test::saveArtifact(kept.at(i), QStringLiteral("%1_kept_%2.png").arg(name).arg(i));
                kv::test::saveArtifact(fresh.at(i), QStringLiteral("%1_fresh_%2.png").arg(name).arg(i));
                return false;
            }
            return true;
        };
        const QList<QImage> june = shot();
        showMonth(7);
        const QList<QImage> july = shot();
        QVERIFY(july != june);
        QVERIFY2(compare(july, drawAfresh(), QStringLiteral("july")), "July after June differs from July drawn afresh");
        showMonth(6);
        QVERIFY2(compare(shot(), june, QStringLiteral("june")), "June after July differs from June drawn afresh");
    }

    // A day's translucent background (the selected day; a day of another month when dark) is drawn
    // in bands: they must meet without a gap or an overlap, which would show as a line across it.
    void fullDayFillIsEven_data() { monthGridAndInputs_data(); }
    void fullDayFillIsEven()
    {
        QFETCH(bool, dark);
        AppTheme::instance()->setDark(dark);
        QVERIFY(load(QStringLiteral("MonthGridScene.qml")));
        const QList<QQuickItem *> cells = findAll(find(root(), QStringLiteral("fullGrid")), QStringLiteral("fullDayCell"));
        QCOMPARE(cells.size(), 42);
        QTest::qWait(50);
        const QImage shown = m_window->grabWindow();
        const qreal dpr = shown.devicePixelRatio();
        // 26 May (another month) and 12 June (selected, with chips); the column 3 px in from the right
        // edge lies beside the chips and the number, under the line along the top.
        for (int index : {0, 17}) {
            QQuickItem *cell = cells.at(index);
            QVERIFY(cell->height() > 96);
            const QPointF at = cell->mapToScene(QPointF(cell->width() - 3, 0)) * dpr;
            const QRgb first = shown.pixel(int(at.x()), int(at.y() + 2 * dpr));
            for (int y = int(at.y() + 2 * dpr); y < int(at.y() + cell->height() * dpr); ++y)
                QVERIFY2(shown.pixel(int(at.x()), y) == first, qPrintable(QStringLiteral("day %1, row %2").arg(index).arg(y)));
        }
    }

    // A day is drawn straight into the window, within the part that changed: a small piece of the
    // window uncovered again leaves every day as it was. Drawn whole, a day's translucent background
    // and chips would be blended a second time over themselves beside the piece.
    void uncoveredDaysLookAsBefore_data() { monthGridAndInputs_data(); }
    void uncoveredDaysLookAsBefore()
    {
        QFETCH(bool, dark);
        AppTheme::instance()->setDark(dark);
        QVERIFY(load(QStringLiteral("MonthGridScene.qml")));
        QScreen *screen = m_window->screen();
        // What the window shows: the frames drawn so far, not a drawing made afresh for the grab.
        const auto shown = [&] {
            QTest::qWait(50);
            return screen->grabWindow(m_window->winId()).toImage();
        };
        const QImage before = shown();
        QVERIFY(!before.isNull());
        const QList<QQuickItem *> full = findAll(find(root(), QStringLiteral("fullGrid")), QStringLiteral("fullDayCell"));
        const QList<QQuickItem *> compact = findAll(find(root(), QStringLiteral("compactGrid")), QStringLiteral("monthDayCell"));
        QCOMPARE(full.size(), 42);
        QCOMPARE(compact.size(), 42);
        // Pieces over a part of a day of another month, of the selected day with chips, and of the
        // compact selected day.
        QQmlComponent piece(m_engine.get());
        piece.setData("import QtQuick\nRectangle { width: 24; height: 24; color: \"#80ff0000\" }", QUrl());
        for (const auto &[day, at] : {std::pair{full.at(0), QPointF(20, 20)}, std::pair{full.at(17), QPointF(30, 40)},
                                      std::pair{compact.at(0), QPointF(10, 10)}}) {
            std::unique_ptr<QQuickItem> cover(qobject_cast<QQuickItem *>(piece.create()));
            QVERIFY2(cover, qPrintable(piece.errorString()));
            cover->setParentItem(root());
            cover->setPosition(day->mapToScene(at));
            QVERIFY(shown() != before);
            cover.reset();
        }
        const QImage after = shown();
        if (after != before) {
            kv::test::saveArtifact(before, QStringLiteral("uncovered_before.png"));
            kv::test::saveArtifact(after, QStringLiteral("uncovered_after.png"));
        }
        QVERIFY2(after == before, "the days look different once uncovered");
    }
};

} // namespace tst_date_controls_views

QTEST_MAIN(tst_date_controls_views::TestDateControlsViews)
#include "tst_date_controls_views.moc"
