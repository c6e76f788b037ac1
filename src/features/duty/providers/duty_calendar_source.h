#pragma once

// The duty roster as the calendar shows it: the calendar's duty seam filled from the duty providers.

#include "features/calendar/providers/calendar_duty_source.h"
#include "features/duty/providers/duty_providers.h"

#include <map>

namespace kv {

class DutyCalendarSource : public CalendarDutySource
{
    Q_OBJECT

public:
    explicit DutyCalendarSource(ProviderContainer *container);

    QString activeRosterId() const override;
    bool rosterActive() const override;
    bool reportAccess() const override;
    // Watches the marks of the shown days as one range (one read of their logs).
    void showDays(QDate first, QDate last) override;
    // The day's mark once its providers have answered (none until then): a shown day's from the range;
    // the first question about another day starts watching that day alone. `changed` tells when a mark
    // arrives or changes.
    std::optional<CalendarDutyMark> dayMark(QDate day) const override;
    QVariantMap swapSheet(QDate fromDate) const override;

    // Days watched at most; past it, the days asked about longest ago are let go.
    static constexpr std::size_t kMaxWatchedDays = 160;

private:
    struct WatchedDay
    {
        ProviderSubscription sub;
        std::optional<DutyDayMark> mark;
        quint64 asked = 0;
    };

    void ensureStarted() const;
    void setRoster(const std::optional<DutyRoster> &roster);
    void announce();
    void trimDays() const;

    ProviderContainer *m_container = nullptr;
    mutable bool m_started = false;
    mutable ProviderSubscription m_rosterSub;
    ProviderSubscription m_accessSub;
    std::optional<DutyRoster> m_roster;
    bool m_access = false;
    DutyMarkRange m_shown;
    ProviderSubscription m_shownSub;
    QMap<QDate, DutyDayMark> m_shownMarks;
    bool m_showing = false; // within showDays()
    mutable std::map<QDate, WatchedDay> m_days;
    mutable quint64 m_asked = 0;
    bool m_announcing = false;
};

// Fills the calendar's duty seam for every container built from now on.
void installDutyCalendarSource();

} // namespace kv
