#pragma once

#include <QDateTime>
#include <QJsonObject>

namespace kv::devbackend {

// The demo calendar, made relative to `now` in local time so that today always has events: a daily
// meeting with yesterday's occurrence skipped, a business trip running from yesterday to tomorrow, an
// all-day training today, a cancelled party tonight, weekly, monthly and yearly series, a one-off leave
// day, and an event of other people that an.nguyen may not read. Added to `tables` (calendar_events,
// calendar_event_exceptions).
void addCalendarSeed(QJsonObject &tables, const QDateTime &now);

} // namespace kv::devbackend
