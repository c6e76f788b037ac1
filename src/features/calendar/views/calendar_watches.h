/*
 * Lets QML watch the calendar's query, month, selected-day and view-mode controllers. Every class
 * hands its own provider to the ProviderWatch base, which supplies the valueChanged signal, and
 * reads the held object back through a typed `value` property. The classes keep no state of their
 * own, so a binding on `value` follows whatever the base holds.
 */
#pragma once

#include "features/calendar/providers/calendar_controllers.h"
#include "views/provider_watch.h"

namespace kv {

// Typed handles of the calendar's notifiers for views (see ProviderWatch).

class CalendarQueryWatch : public kv::ProviderWatch
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kv::CalendarQueryController *value READ value NOTIFY valueChanged)
public:
    // The provider given here and the type in valueAs below have to name the same controller,
    // since the two are written separately in each class.
    explicit CalendarQueryWatch(QObject *parent = nullptr) : ProviderWatch(calendarQueryProvider, parent) {}
    CalendarQueryController *value() const { return valueAs<CalendarQueryController>(); }
};

class CalendarMonthWatch : public kv::ProviderWatch
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kv::CalendarMonthController *value READ value NOTIFY valueChanged)
public:
    explicit CalendarMonthWatch(QObject *parent = nullptr) : ProviderWatch(calendarMonthProvider, parent) {}
    CalendarMonthController *value() const { return valueAs<CalendarMonthController>(); }
};

class CalendarSelectedDayWatch : public kv::ProviderWatch
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kv::CalendarSelectedDayController *value READ value NOTIFY valueChanged)
public:
    explicit CalendarSelectedDayWatch(QObject *parent = nullptr) : ProviderWatch(calendarSelectedDayProvider, parent) {}
    CalendarSelectedDayController *value() const { return valueAs<CalendarSelectedDayController>(); }
};

class CalendarViewModeWatch : public kv::ProviderWatch
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kv::CalendarViewModeController *value READ value NOTIFY valueChanged)
public:
    explicit CalendarViewModeWatch(QObject *parent = nullptr) : ProviderWatch(calendarViewModeProvider, parent) {}
    CalendarViewModeController *value() const { return valueAs<CalendarViewModeController>(); }
};

} // namespace kv
