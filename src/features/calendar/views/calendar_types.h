#pragma once

#include "features/calendar/models/calendar_event.h"
#include "features/calendar/models/recurrence.h"
#include "features/calendar/providers/calendar_controllers.h"

#include <QtQml/qqml.h>

namespace kv {

// The calendar's provider objects and records as view types: views get them from the watches, never
// create them.

struct CalendarQueryControllerForeign
{
    Q_GADGET
    QML_FOREIGN(kv::CalendarQueryController)
    QML_NAMED_ELEMENT(CalendarQueryController)
    QML_UNCREATABLE("Provided by its provider")
};

struct CalendarMonthControllerForeign
{
    Q_GADGET
    QML_FOREIGN(kv::CalendarMonthController)
    QML_NAMED_ELEMENT(CalendarMonthController)
    QML_UNCREATABLE("Provided by its provider")
};

struct CalendarSelectedDayControllerForeign
{
    Q_GADGET
    QML_FOREIGN(kv::CalendarSelectedDayController)
    QML_NAMED_ELEMENT(CalendarSelectedDayController)
    QML_UNCREATABLE("Provided by its provider")
};

// Also where views read the view modes: CalendarViewModeController.Day, .Week, .Month.
struct CalendarViewModeControllerForeign
{
    Q_GADGET
    QML_FOREIGN(kv::CalendarViewModeController)
    QML_NAMED_ELEMENT(CalendarViewModeController)
    QML_UNCREATABLE("Provided by its provider")
};

struct CalendarEventForeign
{
    Q_GADGET
    QML_FOREIGN(kv::CalendarEvent)
    QML_VALUE_TYPE(calendarEvent)
};

struct EventRecurrenceForeign
{
    Q_GADGET
    QML_FOREIGN(kv::EventRecurrence)
    QML_VALUE_TYPE(eventRecurrence)
};

struct EventOccurrenceForeign
{
    Q_GADGET
    QML_FOREIGN(kv::EventOccurrence)
    QML_VALUE_TYPE(eventOccurrence)
};

} // namespace kv
