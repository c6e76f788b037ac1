#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

namespace kv {

// Local calendar days. Every step here moves by calendar days, never by multiples of 24 hours, so a
// day stays on its midnight in a zone with daylight saving as well.

// The local date-time at 00:00 of the day (the first moment of the day where a zone skips midnight).
QDateTime startOfDay(QDate day);
// The local date of a time.
QDate localDay(const QDateTime &time);
// The day n calendar days from `day` (n may be negative).
QDate shiftDays(QDate day, qint64 n);
// The seven days Monday to Sunday of the week that holds `day`.
QList<QDate> weekDaysOf(QDate day);
// The Monday on or before the first day of `month`'s month: where a month grid starts.
QDate gridStartOfMonth(QDate month);
// The first day of the day's month.
QDate firstOfMonth(QDate day);

// "Thứ Hai", …, "Chủ nhật" (Monday 1 … Sunday 7).
QString weekdayName(int dayOfWeek);
// "Thứ Năm, 05/03/2026".
QString dayHeadline(QDate day);
// From the first and last day of the list: "02 – 08/03/2026", "30/03 – 05/04/2026",
// "29/12/2025 – 04/01/2026"; "" for an empty list.
QString weekHeadline(const QList<QDate> &days);
// "Tháng 3, 2026".
QString monthTitle(QDate month);

} // namespace kv
