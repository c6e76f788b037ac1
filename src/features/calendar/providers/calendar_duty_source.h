#pragma once

#include "state/provider.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>
#include <memory>
#include <optional>

namespace kv {

// What the calendar screens show of the duty roster on a day: who is on duty, whether the day was
// cancelled, the day's log status and the person's display name.
struct CalendarDutyMark
{
    QString userId;
    QString name;
    bool cancelled = false;
    std::optional<QString> logStatus;
};

// The duty roster as the calendar sees it. The duty feature installs its source at start-up
// (setCalendarDutySourceFactory); until one is installed the calendar shows no duty marks, no report
// entry and no swap action. A source announces every change with `changed`.
class CalendarDutySource : public QObject
{
    Q_OBJECT

public:
    // The active roster's id, or "" when there is none.
    virtual QString activeRosterId() const { return {}; }
    // Whether the active roster's status is "active" (a swap may be asked).
    virtual bool rosterActive() const { return false; }
    // Whether the signed-in user may read the active roster's report.
    virtual bool reportAccess() const { return false; }
    // The days on screen, `first` to `last`: a source reads them as one range, so that asking for
    // their marks day by day costs no read per day. The calendar says so whenever they change, and
    // reads the days' marks after: the marks a source knows when this returns are not announced.
    virtual void showDays(QDate first, QDate last)
    {
        Q_UNUSED(first);
        Q_UNUSED(last);
    }
    // The mark of `day` as the user may see it (their own duty, or anyone's with report access), or none.
    virtual std::optional<CalendarDutyMark> dayMark(QDate day) const
    {
        Q_UNUSED(day);
        return std::nullopt;
    }
    // The shift-swap request sheet that starts at `fromDate`, for the calendar's views to open: {url (the
    // sheet content's QML file), rosterId, fromDate (local midnight)}; empty when there is none to ask.
    virtual QVariantMap swapSheet(QDate fromDate) const
    {
        Q_UNUSED(fromDate);
        return {};
    }

Q_SIGNALS:
    void changed();
};

using CalendarDutySourceFactory = std::function<std::shared_ptr<CalendarDutySource>(Ref &)>;
// Replaces the source every container builds from now on (null: back to the empty one).
void setCalendarDutySourceFactory(CalendarDutySourceFactory factory);

extern const Provider<CalendarDutySource> calendarDutySourceProvider;

} // namespace kv
