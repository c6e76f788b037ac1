#pragma once

#include <QColor>
#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QTime>

#include <optional>


namespace kv {
struct ThemeData;
}

// Date arithmetic and texts of the shared date controls (picker, month grid, spinners). Every value
// is a local date-time; a "day" is a local date-time at 00:00 built from year, month and day numbers.
// Weeks start on Monday.
namespace kv::calendar {

// Today's date in local time, through the process clock.
QDate today();
// The day of a date-time, in local time.
QDate dayOf(const QDateTime &t);
// The local date-time at 00:00 of a day.
QDateTime dayStart(QDate d);
// Last day number of a month (1..12).
int daysInMonth(int year, int month);
// The first day of the month `months` away from d's month (December + 1 is January of the next year).
QDate addMonths(QDate monthOf, int months);

// "05/03/2025"
QString fmtDate(QDate d);
// "07:05"
QString fmtTime(QTime t);
// "T2" for Monday .. "T7" for Saturday, "CN" for Sunday.
QString weekdayLabel(QDate d);
// The weekday header, Monday first.
QList<QString> weekdayHeader();
// "Tháng 3 năm 2025"
QString monthTitle(QDate monthOf);

// A time of day typed by the user: one or two digits of hours, ":", one or two digits of minutes,
// blanks allowed around each part; hour at most 23 and minute at most 59. Anything else is none.
std::optional<QTime> parseTime(const QString &text);

// The Monday on or before the first day of d's month.
QDate gridStart(QDate monthOf);
// The 42 days (six weeks) shown for d's month, starting at gridStart.
QList<QDate> gridDays(QDate monthOf);

// The picker's built-in quick chips of single mode, computed from today.
struct QuickChip
{
    QString label;
    QDate day;
};
QList<QuickChip> builtInQuickChips(QDate today);

// Month grid cells.
struct CompactCellLayout
{
    bool tall = false;     // a finite height of at least 64: labels under the circle
    qreal circle = 28;     // diameter of the day circle
    int labelCount = 0;    // labels shown (tall cells with marks)
    int moreCount = 0;     // marks beyond the labels ("+N")
    int dotCount = 0;      // dots shown (short cells with marks)
};
// `height` < 0 or not finite stands for an unbounded height.
CompactCellLayout compactCellLayout(qreal height, int markCount);

struct FullCellChips
{
    int shown = 0;    // chips shown
    int overflow = 0; // marks in the "+N nữa" line; 0 for no line
};
FullCellChips fullCellChips(qreal height, int markCount);
// "+3 nữa"
QString fullOverflowText(int overflow);
// "1 tháng 4" on the first of a month, else the day number.
QString fullDayLabel(QDate d);

// The palette the date controls share, from the active theme's brightness and colour scheme.
struct Palette
{
    QColor surface;
    QColor fill;
    QColor border;
    QColor divider;
    QColor muted;
    QColor strong;
    QColor normal;
    QColor secondary;
    QColor accent;
    QColor accentFill;
    QColor rangeFill;
    QColor danger;
};
Palette paletteOf(const ThemeData &theme);

// Scroll offset that centres item `index` of a spinner menu (items 40 high, menu at most 260 high),
// clamped to the list's range. -1 for an index that is not in the list.
qreal spinnerMenuOffset(int index, int itemCount);
inline constexpr qreal kSpinnerItemHeight = 40;
inline constexpr qreal kSpinnerMenuMaxHeight = 260;

} // namespace kv::calendar
