#pragma once

// What the leaves page shows of the request list: the text search, the date filter with its label and
// range, the four status tabs and the sections of a tab.

#include "features/leave/models/leave_request.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace kv {

enum class LeaveDateFilter { All, Today, ThisWeek, ThisMonth, Custom };

// A custom filter's days, both inclusive.
struct LeaveDayRange
{
    QDate start;
    QDate end;
    bool operator==(const LeaveDayRange &) const = default;
};

// A half-open span of local time.
struct LeaveSpan
{
    QDateTime start;
    QDateTime end;
};

// The filter as a span from local midnights: today → tomorrow, Monday → next Monday, the 1st → the next
// month's 1st, a custom range's first day → the day after its last; none for `All` and for `Custom`
// without a range.
std::optional<LeaveSpan> leaveFilterSpan(LeaveDateFilter filter, const std::optional<LeaveDayRange> &custom, QDate today);
// "Hôm nay", "Tuần này", "Tháng này"; a custom range as "dd/MM" or "dd/MM – dd/MM", "Khoảng ngày"
// without one; "" for `All`.
QString leaveDateFilterLabel(LeaveDateFilter filter, const std::optional<LeaveDayRange> &custom);
// The request overlaps the span (starts before its end and does not end before its start); every
// request passes without a span.
bool leaveOverlaps(const LeaveRequest &request, const std::optional<LeaveSpan> &span);
// The normalised text a query is looked for in: type, reason, status, range, requester and approver
// (the handover person is not searched).
QString leaveSearchText(const LeaveRequest &request);
// Tab 0 all, 1 approved, 2 pending, 3 rejected or cancelled.
bool leaveInTab(const LeaveRequest &request, int tab);

struct LeaveSection
{
    QString label;
    bool namesRequester = false;
    QList<int> rows; // positions in the tab's list
};
// The sections of one tab's requests (in list order), each only when it has rows: the requests the
// user approves ("Đơn tôi duyệt" on tab 1, "Chờ tôi duyệt" on tab 2; board members), "Đơn của tôi",
// and "Đơn khác" (board members, tabs 0, 1 and 3).
QList<LeaveSection> leaveSections(const QList<LeaveRequest> &tabRequests, const QString &me, bool boardMember, int tab);

} // namespace kv
