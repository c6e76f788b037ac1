/*
 * Computes the quick due choices and the text lines of a due, without keeping any state. The
 * caller passes in today's date, so the chips depend on the arguments alone.
 */
#include "features/tasks/form/due_chips.h"

#include <QVariantMap>

namespace kv {

using namespace Qt::Literals::StringLiterals;

QList<DueChip> quickDueChips(const QDate &today, const std::optional<QDateTime> &due)
{
    const QTime time = due ? QTime(due->time().hour(), due->time().minute()) : QTime(18, 0);
    const std::optional<QDate> dueDay = due ? std::optional<QDate>(due->date()) : std::nullopt;
    // Qt counts Monday as 1 and Sunday as 7, and a C++ remainder can be negative, hence the added
    // 7: Sunday gives -1, then 6; Saturday gives 0; Monday gives 5.
    const int toSaturday = ((6 - today.dayOfWeek()) % 7 + 7) % 7;
    const std::pair<QString, int> days[] = {
        {u"Hôm nay"_s, 0}, {u"Ngày mai"_s, 1}, {u"Cuối tuần"_s, toSaturday}, {u"+1 tuần"_s, 7}};
    QList<DueChip> chips;
    for (const auto &[label, offset] : days) {
        const QDate day = today.addDays(offset);
        // Two chips can be selected together: on a Friday, tomorrow and the weekend are the same
        // day.
        chips.append(DueChip{label, QDateTime(day, time), dueDay && *dueDay == day});
    }
    return chips;
}

QVariantList dueChipsForView(const QList<DueChip> &chips)
{
    QVariantList out;
    for (const DueChip &c : chips)
        out.append(QVariantMap{{u"label"_s, c.label}, {u"value"_s, c.value}, {u"selected"_s, c.selected}});
    return out;
}

QString dueDateLine(const std::optional<QDateTime> &due)
{
    if (!due)
        return u"Không có"_s;
    const QDate d = due->date();
    return u"%1 Tháng %2, %3"_s.arg(d.day()).arg(d.month()).arg(d.year());
}

QString dueTimeLine(const std::optional<QDateTime> &due)
{
    return due ? due->toString(u"HH:mm"_s) : u"Bấm để chọn ngày"_s;
}

} // namespace kv
