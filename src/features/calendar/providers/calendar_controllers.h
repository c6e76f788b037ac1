#pragma once

#include "state/provider.h"

#include <QDate>
#include <QObject>
#include <QString>

#include <memory>

namespace kv {

// What the calendar screens look at, each kept for the app's life so that the calendar reopens as it was
// left. Each announces its changes with `changed`.

// The search text, already folded by normalizeVn; "" at start. It keeps the text as typed too, so that
// every search field built later (the page reopened, the other layout) shows the filter that applies.
class CalendarQueryController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY changed)
    Q_PROPERTY(QString input READ input NOTIFY inputChanged)

public:
    const QString &query() const { return m_query; }
    // Sets the folded text directly; the field then shows it as it is.
    void setQuery(const QString &query);
    // What the search field calls on every change: the trimmed input, folded.
    Q_INVOKABLE void setInput(const QString &input);
    const QString &input() const { return m_input; }

Q_SIGNALS:
    // The query changed (the shown occurrences follow it).
    void changed();
    // Only the text as typed changed.
    void inputChanged();

private:
    void store(const QString &input, const QString &query);

    QString m_input;
    QString m_query;
};

// The first day of the shown month; the current month at start.
class CalendarMonthController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QDate month READ month NOTIFY changed)
    Q_PROPERTY(QString title READ title NOTIFY changed)

public:
    CalendarMonthController();
    QDate month() const { return m_month; }
    // "Tháng 3, 2026".
    QString title() const;
    // Shows the month of `day`; returns its first day.
    Q_INVOKABLE QDate jumpTo(QDate day);
    // Shows the month `delta` months away (across years both ways); returns its first day.
    Q_INVOKABLE QDate shift(int delta);

Q_SIGNALS:
    void changed();

private:
    QDate m_month;
};

// The selected day; today at start. Selecting a day brings its month into view.
class CalendarSelectedDayController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QDate day READ day NOTIFY changed)

public:
    explicit CalendarSelectedDayController(std::shared_ptr<CalendarMonthController> month);
    QDate day() const { return m_day; }
    Q_INVOKABLE void select(QDate day);
    // By calendar days, so the day stays on its midnight across a daylight-saving change.
    Q_INVOKABLE void shiftDays(int n);
    Q_INVOKABLE void today();

Q_SIGNALS:
    void changed();

private:
    std::shared_ptr<CalendarMonthController> m_month;
    QDate m_day;
};

// Day, week or month view; the month view at start. The order is the period navigation's.
class CalendarViewModeController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(kv::CalendarViewModeController::ViewMode mode READ mode WRITE setMode NOTIFY changed)

public:
    enum ViewMode { Day, Week, Month };
    Q_ENUM(ViewMode)

    ViewMode mode() const { return m_mode; }
    void setMode(ViewMode mode);

Q_SIGNALS:
    void changed();

private:
    ViewMode m_mode = Month;
};
using CalendarViewMode = CalendarViewModeController::ViewMode;

// Today's local date by the program's clock.
QDate calendarToday();

extern const Provider<CalendarQueryController> calendarQueryProvider;
extern const Provider<CalendarMonthController> calendarMonthProvider;
extern const Provider<CalendarSelectedDayController> calendarSelectedDayProvider;
extern const Provider<CalendarViewModeController> calendarViewModeProvider;

} // namespace kv
