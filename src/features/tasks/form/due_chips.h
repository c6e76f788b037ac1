#pragma once

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariantList>

#include <optional>

namespace kv {

// One quick due chip: its label, the due it sets and whether the current due falls on its day.
struct DueChip
{
    QString label;
    QDateTime value;
    bool selected = false;
    bool operator==(const DueChip &) const = default;
};

// The four quick due chips of the task form and the subtask editor, in order: "Hôm nay" (today), "Ngày
// mai" (the next calendar day), "Cuối tuần" (the coming Saturday: today on a Saturday, six days on from a
// Sunday) and "+1 tuần" (seven days on). Days are counted on the calendar, never as 24-hour steps, so a
// daylight-saving change does not move a chip to the wrong day. Each value is its day in local time at
// the hour and minute of `due`, or at 18:00 without one; a chip is selected when `due` falls on its day.
QList<DueChip> quickDueChips(const QDate &today, const std::optional<QDateTime> &due);
// The same as {label, value (Date), selected} for views.
QVariantList dueChipsForView(const QList<DueChip> &chips);

// A due as the due card shows it: "5 Tháng 3, 2025" and "18:00"; "Không có" and "Bấm để chọn ngày" without.
QString dueDateLine(const std::optional<QDateTime> &due);
QString dueTimeLine(const std::optional<QDateTime> &due);

} // namespace kv
