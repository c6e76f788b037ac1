/*
 * Keeps one replaceable factory behind a function-local static and asks it on each provider build;
 * with no factory, or one that returns null, the do-nothing base class stands in.
 */
#include "features/calendar/providers/calendar_duty_source.h"

namespace kv {

namespace {

CalendarDutySourceFactory &factory()
{
    static CalendarDutySourceFactory f;
    return f;
}

} // namespace

void setCalendarDutySourceFactory(CalendarDutySourceFactory f)
{
    factory() = std::move(f);
}

const Provider<CalendarDutySource> calendarDutySourceProvider{
    QStringLiteral("calendarDutySourceProvider"), [](Ref &ref) {
        std::shared_ptr<CalendarDutySource> source = factory() ? factory()(ref) : nullptr;
        return source ? source : std::make_shared<CalendarDutySource>();
    }};

} // namespace kv
