#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

namespace kv::poll_time {

// Poll deadlines are chosen and shown on the Vietnam wall clock (a fixed UTC+7), whatever the
// device's zone, and stored as instants.

// The wall-clock date and time in Vietnam at `instant` (an offset-from-UTC date-time).
QDateTime vietnamWall(const QDateTime &instant);
// Where the picker opens: Vietnam now plus one hour, cut to the hour, as a local date-time with those
// wall fields (the picker shows and answers fields).
QDateTime pickerStart(const QDateTime &now);
// The first and last days that can be picked: Vietnam today, and the same day a year later.
QDate firstPickDay(const QDateTime &now);
QDate lastPickDay(const QDateTime &now);
// The instant of a picked date and time read as Vietnam wall-clock time, as a local date-time.
QDateTime fromVietnamWall(QDate date, QTime time);
// "05/03/2026 lúc 09:00" (the dialog's row) and "05/03 09:00" (the card's badge), in Vietnam time.
QString longText(const QDateTime &instant);
QString shortText(const QDateTime &instant);

} // namespace kv::poll_time
