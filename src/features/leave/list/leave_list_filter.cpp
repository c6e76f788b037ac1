/*
 * Decides which leave requests the list shows and how they are grouped. leaveFilterSpan turns a
 * date filter into a half-open span, which leaveOverlaps tests against a request; leaveInTab and
 * leaveSearchText serve the status tabs and the text search. leaveSections expects a list already
 * narrowed to one tab and returns positions instead of copies, so its result holds only for that
 * same list.
 */
#include "features/leave/list/leave_list_filter.h"

#include "utils/calendar_days.h"
#include "utils/text/vn_search.h"

namespace kv {

std::optional<LeaveSpan> leaveFilterSpan(LeaveDateFilter filter, const std::optional<LeaveDayRange> &custom, QDate today)
{
    switch (filter) {
    case LeaveDateFilter::All:
        return std::nullopt;
    case LeaveDateFilter::Today:
        return LeaveSpan{startOfDay(today), startOfDay(shiftDays(today, 1))};
    case LeaveDateFilter::ThisWeek: {
        // dayOfWeek runs from 1 for Monday to 7 for Sunday: a Wednesday shifts by 1 - 3 = -2 days,
        // a Sunday by -6.
        const QDate monday = shiftDays(today, 1 - today.dayOfWeek());
        return LeaveSpan{startOfDay(monday), startOfDay(shiftDays(monday, 7))};
    }
    case LeaveDateFilter::ThisMonth: {
        const QDate first = firstOfMonth(today);
        // Counting from the 1st avoids addMonths' clamping to shorter months; any day in December
        // ends at 1 January.
        return LeaveSpan{startOfDay(first), startOfDay(first.addMonths(1))};
    }
    case LeaveDateFilter::Custom:
        if (!custom)
            return std::nullopt;
        // The last day is inclusive while the span's end is not, so the 5th to the 7th ends at the
        // 8th's midnight.
        return LeaveSpan{startOfDay(custom->start), startOfDay(shiftDays(custom->end, 1))};
    }
    return std::nullopt;
}

QString leaveDateFilterLabel(LeaveDateFilter filter, const std::optional<LeaveDayRange> &custom)
{
    switch (filter) {
    case LeaveDateFilter::All:
        return {};
    case LeaveDateFilter::Today:
        return QStringLiteral("Hôm nay");
    case LeaveDateFilter::ThisWeek:
        return QStringLiteral("Tuần này");
    case LeaveDateFilter::ThisMonth:
        return QStringLiteral("Tháng này");
    case LeaveDateFilter::Custom: {
        if (!custom)
            return QStringLiteral("Khoảng ngày");
        const QString format = QStringLiteral("dd/MM");
        const QString start = custom->start.toString(format);
        const QString end = custom->end.toString(format);
        return end == start ? start : start + QStringLiteral(" – ") + end;
    }
    }
    return {};
}

bool leaveOverlaps(const LeaveRequest &request, const std::optional<LeaveSpan> &span)
{
    if (!span)
        return true;
    // The two edges differ: for a span of the 5th, a request ending at exactly 00:00 on the 5th
    // passes, but one starting at 00:00 on the 6th does not.
    return request.startAt() < span->end && !(request.endAt() < span->start);
}

// A query must go through normalizeVn as well before it is looked for in this text. A person whose
// profile is absent adds nothing.
QString leaveSearchText(const LeaveRequest &r)
{
    const QChar space(QLatin1Char(' '));
    return normalizeVn(r.typeLabel() + space + r.reason() + space + r.statusLabel() + space + r.rangeText() + space
                       + (r.requester() ? r.requester()->displayName() : QString()) + space
                       + (r.approver() ? r.approver()->displayName() : QString()));
}

bool leaveInTab(const LeaveRequest &r, int tab)
{
    switch (tab) {
    case 1:
        return r.isApproved();
    case 2:
        return r.isPending();
    case 3:
        return r.isFinal();
    default:
        return true;
    }
}

QList<LeaveSection> leaveSections(const QList<LeaveRequest> &requests, const QString &me, bool board, int tab)
{
    // While the user is unknown, no request counts as theirs, whatever ids the rows hold.
    const bool hasMe = !me.isEmpty();
    LeaveSection toApprove{tab == 2 ? QStringLiteral("Chờ tôi duyệt") : QStringLiteral("Đơn tôi duyệt"), true, {}};
    LeaveSection mine{QStringLiteral("Đơn của tôi"), false, {}};
    LeaveSection others{QStringLiteral("Đơn khác"), true, {}};
    for (int i = 0; i < requests.size(); ++i) {
        const LeaveRequest &r = requests.at(i);
        const bool iApprove = hasMe && r.approverId() == me;
        const bool iAsked = hasMe && r.requesterId() == me;
        // Only tabs 1 and 2 fill this section. A request the user both made and approves appears
        // here and under `mine`.
        if (board && ((tab == 1 && iApprove && r.isApproved()) || (tab == 2 && iApprove && r.isPending())))
            toApprove.rows.append(i);
        if (iAsked)
            mine.rows.append(i);
        // On tab 0 the first section stays empty, so requests the user approves are listed here;
        // on tab 1 they already stand in that section and are left out.
        if (board && (tab == 0 || tab == 1 || tab == 3) && !iAsked && (tab == 0 || !iApprove))
            others.rows.append(i);
    }
    QList<LeaveSection> out;
    // Pointers let the sections be moved out, as an initializer list would copy them. Their order
    // here is the order of the result.
    for (LeaveSection *s : {&toApprove, &mine, &others})
        if (!s->rows.isEmpty())
            out.append(std::move(*s));
    return out;
}

} // namespace kv
