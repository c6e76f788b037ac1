#pragma once

// The calendar page's state for its views: what the page shows, read from the calendar's providers and
// the duty source, and the navigation, search, quick-create and refresh the views call.

#include "features/calendar/providers/calendar_controllers.h"
#include "features/calendar/providers/calendar_duty_source.h"
#include "features/calendar/providers/calendar_views_state.h"
#include "features/calendar/layout/calendar_marks.h"
#include "state/provider.h"
#include "widgets/app_calendar/month_marks.h"

#include <QDateTime>
#include <QPointer>
#include <QQmlParserStatus>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqml.h>

#include <QCoro/QCoroTask>

#include <vector>

namespace kv {

class CalendarPageState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    // Each build of the page tells of what it changed only: a binding that reads the mode is not run
    // again because events arrived. `changed` (the revision) comes with every build.
    Q_PROPERTY(int mode READ mode NOTIFY modeChanged)
    Q_PROPERTY(QDateTime month READ month NOTIFY periodChanged)
    Q_PROPERTY(QDateTime selectedDay READ selectedDay NOTIFY periodChanged)
    Q_PROPERTY(QString monthTitle READ monthTitle NOTIFY periodChanged)
    Q_PROPERTY(QString periodTitle READ periodTitle NOTIFY periodChanged)
    Q_PROPERTY(QString unitWord READ unitWord NOTIFY modeChanged)
    Q_PROPERTY(QString dayHeadline READ dayHeadline NOTIFY periodChanged)
    Q_PROPERTY(QString dayCountText READ dayCountText NOTIFY dayListChanged)
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY dayListChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)
    Q_PROPERTY(QVariantMap banner READ banner NOTIFY dayListChanged)
    Q_PROPERTY(QString reportRoute READ reportRoute NOTIFY reportRouteChanged)
    Q_PROPERTY(QVariantList shownDays READ shownDays NOTIFY periodChanged)
    Q_PROPERTY(int revision READ revision NOTIFY changed)
    // The full month grid's marks for its days to read themselves (a MonthMarks).
    Q_PROPERTY(QObject *fullMarks READ fullMarks CONSTANT)
    Q_PROPERTY(int nowMinute READ nowMinute NOTIFY nowChanged)
    Q_PROPERTY(bool saving READ saving NOTIFY savingChanged)
    // The search text as typed, whichever field typed it: every search field shows the filter in force.
    Q_PROPERTY(QString searchText READ searchText NOTIFY searchTextChanged)

public:
    explicit CalendarPageState(QObject *parent = nullptr);
    ~CalendarPageState() override;
    void classBegin() override {}
    void componentComplete() override;
    // For tests and for hosts without a QML engine.
    void attach(ProviderContainer *container);

    int mode() const { return m_mode ? int(m_mode->mode()) : int(CalendarViewMode::Month); }
    QDateTime month() const;
    QDateTime selectedDay() const;
    QString monthTitle() const;
    QString periodTitle() const;
    QString unitWord() const;
    QString dayHeadline() const;
    QString dayCountText() const;
    QVariantList tiles() const { return m_tiles; }
    bool loading() const { return m_loading && m_tiles.isEmpty(); }
    QVariantMap banner() const { return m_banner; }
    QString reportRoute() const;
    QVariantList shownDays() const;
    int revision() const { return m_revision; }
    QObject *fullMarks() const { return m_fullMarks; }
    int nowMinute() const;
    bool saving() const { return m_saving; }
    QString searchText() const;

    // Month mode: the shown month; week mode: the selected day ±7; day mode: ±1.
    Q_INVOKABLE void shiftPeriod(int delta);
    Q_INVOKABLE void shiftMonth(int delta);
    // A horizontal drag that ended at `velocity` px/s: at least 200 moves one period (rightward back).
    Q_INVOKABLE void swipe(qreal velocity);
    Q_INVOKABLE void select(const QVariant &day);
    Q_INVOKABLE void today();
    Q_INVOKABLE void setMode(int mode);
    // The month spinner's answer: the current month selects today, another its first day.
    Q_INVOKABLE void jumpToMonth(const QVariant &month);
    Q_INVOKABLE void setSearch(const QString &input);
    // [{color, label, struck, route}] of a day of the full (wide) or compact (narrow) month grid.
    Q_INVOKABLE QVariantList marksFor(const QVariant &day, bool full) const;
    // The time grid's blocks of a day: [{x, y, width, height, compact, titleLines, color, title, timeText,
    // eventId}], and the all-day chips [{title, color, eventId}].
    Q_INVOKABLE QVariantList blocksFor(const QVariant &day, qreal width) const;
    Q_INVOKABLE QVariantList allDayFor(const QVariant &day) const;
    Q_INVOKABLE QVariantMap dutyFor(const QVariant &day) const;
    // The half-hour slot under y: {start, end}.
    Q_INVOKABLE QVariantMap slotAt(const QVariant &day, qreal y) const;
    Q_INVOKABLE qreal scrollTarget(qreal maxExtent) const;
    Q_INVOKABLE QString hourLabel(int hour) const;
    Q_INVOKABLE bool isToday(const QVariant &day) const;
    // "10:00 · 05/03".
    Q_INVOKABLE QString chipText(const QVariant &at) const;
    // The quick-create dialog's times after a pick: {start, end} with the end keeping the span, or {}
    // when the picker answered no date-time; the end alone, or an invalid value for no date-time.
    Q_INVOKABLE QVariantMap quickStartPicked(const QVariant &start, const QVariant &end, const QVariant &picked) const;
    Q_INVOKABLE QVariant quickEndPicked(const QVariant &start, const QVariant &picked) const;
    // The full form's route extra: the trimmed title (none when blank), start and end.
    Q_INVOKABLE QVariant formDraft(const QString &title, const QVariant &start, const QVariant &end) const;
    // Creates a one-off timed event; answers with createFinished.
    Q_INVOKABLE void createEvent(const QString &title, const QVariant &start, const QVariant &end);
    // Reads the event list and skips again; answers with refreshed.
    Q_INVOKABLE void refresh();
    // The swap sheet of the selected day as the duty source describes it ({url, rosterId, fromDate}), or {}.
    Q_INVOKABLE QVariant swapSheet() const;

Q_SIGNALS:
    void changed();
    void modeChanged();
    void periodChanged();
    void dayListChanged();
    void loadingChanged();
    void reportRouteChanged();
    void nowChanged();
    void savingChanged();
    void searchTextChanged();
    void createFinished(const QString &code, const QString &message);
    void refreshed();

private:
    void rebuild();
    void resubscribeRange();
    // A source changed: the shown range follows it, and the page is built once for both (a new range
    // hands over its days at once, which would build the page a first time on its own).
    void sourceChanged();
    QDate dayOf(const QVariant &v) const;
    QList<EventOccurrence> occurrencesOn(QDate day) const;
    QList<DayMarkView> marksOn(QDate day, bool full) const;
    QCoro::Task<> runCreate(QString title, QDateTime start, QDateTime end);
    void scheduleNowTick();

    ProviderContainer *m_container = nullptr;
    std::vector<ProviderSubscription> m_subs;
    ProviderSubscription m_rangeSub;
    std::pair<QDate, QDate> m_range;
    std::shared_ptr<CalendarMonthController> m_month;
    std::shared_ptr<CalendarSelectedDayController> m_day;
    std::shared_ptr<CalendarViewModeController> m_mode;
    std::shared_ptr<CalendarQueryController> m_query;
    std::shared_ptr<CalendarDutySource> m_duty;
    QHash<QString, CalendarEvent> m_events;
    OccurrencesByDay m_occurrences;
    QList<DayEvent> m_dayEvents;
    QString m_me;
    bool m_loading = false;
    bool m_refreshing = false;
    bool m_saving = false;
    QVariantList m_tiles;
    QVariantMap m_banner;
    int m_revision = 0;
    // What the last build showed, to tell which groups of properties changed.
    struct Shown {
        int mode = -1;
        QDate month;
        QDate day;
        bool loading = false;
        QString reportRoute;
    };
    Shown m_shown;
    // Set while sourceChanged() moves the range: the rebuild at its end serves what was asked meanwhile.
    bool m_holdRebuild = false;
    MonthMarks *m_fullMarks = nullptr;
    quint64 m_nowTimer = 0;
};

} // namespace kv
