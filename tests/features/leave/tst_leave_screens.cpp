// The rules of the leave screens, without a backend: the list's search, date filter, chip label and
// sections; the form's span and days, checks and hint; who may decide or withdraw a request; and what
// the pickers offer.
#include "features/leave/form/leave_form_range.h"
#include "features/leave/list/leave_list_filter.h"
#include "features/leave/pickers/leave_people.h"
#include "features/leave/pickers/leave_type_icons.h"
#include "features/leave/views/leave_detail_state.h"
#include "features/leave/views/leave_picker_states.h"
#include "features/leave/views/leaves_page_state.h"
#include "utils/text/vn_search.h"

#include <QJsonObject>
#include <QtTest>

#include <time.h>

using namespace kv;
using namespace Qt::Literals::StringLiterals;

namespace {

// Gives local time, as the screens' day limits are local midnights; make() converts to UTC when it
// writes the row.
QDateTime at(QDate d, int h, int m = 0)
{
    return QDateTime(d, QTime(h, m), Qt::LocalTime);
}

// The small object embedded in a row for requester, approver or handover; Profile::fromJson gets
// the same two keys plus role and status.
QJsonObject person(const QString &id, const QString &name)
{
    return {{u"id"_s, id}, {u"display_name"_s, name}};
}

// Inputs for one request, with defaults that form a pending one-day leave of somebody else. Cases
// fill it by position as id, requester, approver, status, so the order of the fields matters: they
// are all strings, and a swap would still compile while changing what the cases mean.
struct Req
{
    QString id;
    QString requester = u"u-other"_s;
    QString approver = u"u-boss"_s;
    QString status = u"pending"_s;
    QString type = u"annual"_s;
    QDateTime start = at(QDate(2026, 3, 10), 8);
    QDateTime end = at(QDate(2026, 3, 10), 17);
    QString reason = u"Việc nhà"_s;
    QString requesterName = u"Trần Bình"_s;
    QString approverName = u"Nguyễn An"_s;
    QString handoverName;
};

// Goes through LeaveRequest::fromJson, so the screen rules are tested on requests read the way
// real rows are. If the row does not parse, the result is a default request, and the mistake shows
// up in the caller's comparison and not here.
LeaveRequest make(const Req &r)
{
    // Times are written in UTC with milliseconds: 08:00 local on 10 March becomes 01:00 UTC and is
    // read back as 08:00. total_days stays 1 whatever the span, so cases that change start and end
    // must not rely on the day count.
    QJsonObject row{{u"id"_s, r.id},
                    {u"requester_id"_s, r.requester},
                    {u"approver_id"_s, r.approver},
                    {u"type"_s, r.type},
                    {u"status"_s, r.status},
                    {u"reason"_s, r.reason},
                    {u"start_at"_s, r.start.toUTC().toString(Qt::ISODateWithMs)},
                    {u"end_at"_s, r.end.toUTC().toString(Qt::ISODateWithMs)},
                    {u"total_days"_s, 1},
                    {u"requester"_s, person(r.requester, r.requesterName)},
                    {u"approver"_s, person(r.approver, r.approverName)}};
    // With no handover name the key is left out altogether, which is how detailRows gets a request
    // without a handover row.
    if (!r.handoverName.isEmpty())
        row.insert(u"handover"_s, person(u"u-hand"_s, r.handoverName));
    Result<LeaveRequest> parsed = LeaveRequest::fromJson(row);
    return parsed.ok() ? std::move(parsed).value() : LeaveRequest();
}

} // namespace

class TestLeaveScreens : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The zone must be fixed before the first date is built, because at() and the filter spans
    // both work in local time.
    void initTestCase()
    {
        qputenv("TZ", "Asia/Ho_Chi_Minh");
        tzset();
    }

    // The search covers type, reason, status, range, requester and approver, with and without accents,
    // but not the handover person.
    void search_data()
    {
        QTest::addColumn<QString>("query");
        QTest::addColumn<bool>("found");
        QTest::newRow("type with accents") << u"Nghỉ phép"_s << true;
        QTest::newRow("type without accents") << u"nghi phep"_s << true;
        QTest::newRow("reason") << u"viec nha"_s << true;
        QTest::newRow("status") << u"cho duyet"_s << true;
        // Matches the formatted range of the default request, 10 March, so the search sees the
        // date as the user reads it.
        QTest::newRow("range") << u"10/03"_s << true;
        QTest::newRow("requester") << u"Bình"_s << true;
        QTest::newRow("approver") << u"nguyen an"_s << true;
        // This name is set on the request in search(), so the miss shows that the field is left
        // out and not that it is empty.
        QTest::newRow("handover is not searched") << u"Phạm Dũng"_s << false;
        QTest::newRow("nobody") << u"xyz"_s << false;
    }
    void search()
    {
        QFETCH(QString, query);
        QFETCH(bool, found);
        Req r{u"1"_s};
        r.handoverName = u"Phạm Dũng"_s;
        // The query is trimmed and normalized here, and contains() is an exact match. The search
        // text must therefore already be in the same normalized form: "Nghỉ phép" and "nghi phep"
        // both have to end up as a part of it.
        QCOMPARE(leaveSearchText(make(r)).contains(normalizeVn(query.trimmed())), found);
    }

    // The filter spans are half-open from local midnights; a request overlapping the span passes.
    void dateFilter_data()
    {
        // The filter travels through the table as an int and is cast back to the enum in
        // dateFilter().
        QTest::addColumn<int>("filter");
        QTest::addColumn<QDateTime>("start");
        QTest::addColumn<QDateTime>("end");
        QTest::addColumn<bool>("kept");
        // The week around this day runs from Monday 9 March to Sunday 15 March, which is why the
        // cases below sit on the 15th and the 16th.
        const QDate today(2026, 3, 11); // a Wednesday
        // Today spans 11 March 00:00 to 12 March 00:00. The request began on the 10th but lasts
        // until 17:00 on the 11th, so it overlaps; starting earlier does not exclude it.
        QTest::newRow("today keeps yesterday→today") << int(LeaveDateFilter::Today) << at(today.addDays(-1), 8) << at(today, 17) << true;
        QTest::newRow("today drops ended yesterday") << int(LeaveDateFilter::Today) << at(today.addDays(-2), 8) << at(today.addDays(-1), 17) << false;
        QTest::newRow("today drops tomorrow") << int(LeaveDateFilter::Today) << at(today.addDays(1), 8) << at(today.addDays(1), 17) << false;
        QTest::newRow("week keeps Sunday") << int(LeaveDateFilter::ThisWeek) << at(QDate(2026, 3, 15), 8) << at(QDate(2026, 3, 15), 17) << true;
        QTest::newRow("week drops next Monday") << int(LeaveDateFilter::ThisWeek) << at(QDate(2026, 3, 16), 8) << at(QDate(2026, 3, 16), 17) << false;
        QTest::newRow("month keeps the 31st") << int(LeaveDateFilter::ThisMonth) << at(QDate(2026, 3, 31), 8) << at(QDate(2026, 3, 31), 17) << true;
        QTest::newRow("month drops April") << int(LeaveDateFilter::ThisMonth) << at(QDate(2026, 4, 1), 8) << at(QDate(2026, 4, 1), 17) << false;
        QTest::newRow("all keeps anything") << int(LeaveDateFilter::All) << at(QDate(2020, 1, 1), 8) << at(QDate(2020, 1, 1), 17) << true;
    }
    void dateFilter()
    {
        QFETCH(int, filter);
        QFETCH(QDateTime, start);
        QFETCH(QDateTime, end);
        QFETCH(bool, kept);
        Req r{u"1"_s};
        r.start = start;
        r.end = end;
        // The current day is passed in, so the cases do not depend on the clock. It must stay
        // equal to the day used in dateFilter_data().
        const auto span = leaveFilterSpan(LeaveDateFilter(filter), std::nullopt, QDate(2026, 3, 11));
        QCOMPARE(leaveOverlaps(make(r), span), kept);
    }

    void customRange()
    {
        // Both days of a custom range are included. For the label equal days collapse to one date;
        // for the span the end moves to the next midnight, so 5 March alone becomes 5 March 00:00
        // to 6 March 00:00.
        const LeaveDayRange oneDay{QDate(2026, 3, 5), QDate(2026, 3, 5)};
        QCOMPARE(leaveDateFilterLabel(LeaveDateFilter::Custom, oneDay), u"05/03"_s);
        QCOMPARE(leaveDateFilterLabel(LeaveDateFilter::Custom, LeaveDayRange{QDate(2026, 3, 5), QDate(2026, 4, 2)}),
                 u"05/03 – 02/04"_s);
        // Custom without a chosen range falls back to the general name of the filter.
        QCOMPARE(leaveDateFilterLabel(LeaveDateFilter::Custom, std::nullopt), u"Khoảng ngày"_s);
        QCOMPARE(leaveDateFilterLabel(LeaveDateFilter::Today, std::nullopt), u"Hôm nay"_s);
        const auto span = leaveFilterSpan(LeaveDateFilter::Custom, oneDay, QDate(2026, 3, 11));
        // QVERIFY leaves the test function when it fails, so the span is dereferenced below just
        // when there is one.
        QVERIFY(span);
        QCOMPARE(span->start, at(QDate(2026, 3, 5), 0));
        QCOMPARE(span->end, at(QDate(2026, 3, 6), 0));
    }

    // Reopening the picker on "Hôm nay" and confirming untouched answers the preset and keeps it; a
    // tapped day makes a custom range; a dismissed picker changes nothing; the chip's mark clears it.
    void filterPicker()
    {
        LeavesPageState page;
        page.takeRequests({make({u"1"_s})});
        // The preset id decides, not the range beside it: the range here is a single instant, yet
        // the page takes the Today filter.
        page.takeFilterResult(CalendarRangeResult{u"today"_s, DateRange{QDateTime::currentDateTime(), QDateTime::currentDateTime()}});
        QCOMPARE(page.filter(), LeaveDateFilter::Today);
        QCOMPARE(page.filterPickerArgs().initialPresetId.value_or(QString()), u"today"_s);
        // Plays back what an untouched confirm sends: the id together with a range the picker was
        // offered. The filter must not turn into a custom one because a range came along.
        page.takeFilterResult(CalendarRangeResult{u"today"_s, page.filterPickerArgs().presets.at(1).range});
        QCOMPARE(page.filter(), LeaveDateFilter::Today);
        QVERIFY(page.filtering());
        page.takeFilterResult(std::nullopt);
        QCOMPARE(page.filter(), LeaveDateFilter::Today);
        const QDateTime day = at(QDate(2026, 3, 5), 0);
        // Without a preset id the range itself is used. Its two equal days give the one-day label,
        // and the picker then opens with no preset marked.
        page.takeFilterResult(CalendarRangeResult{std::nullopt, DateRange{day, day}});
        QCOMPARE(page.filter(), LeaveDateFilter::Custom);
        QCOMPARE(page.filterLabel(), u"05/03"_s);
        QVERIFY(!page.filterPickerArgs().initialPresetId);
        page.clearFilter();
        QCOMPARE(page.filter(), LeaveDateFilter::All);
        QVERIFY(!page.filterActive());
        QVERIFY(!page.filtering());
        // Searching counts as filtering even when no date filter is active: filtering() was false
        // after clearFilter() and turns true through the text alone.
        page.setSearchText(u"  Việc  "_s);
        QVERIFY(page.filtering());
    }

    // Requests that stand in no section (someone else's, seen by a non-member as the handover person)
    // show no row: the tab is empty and says so, like a tab without requests.
    void requestsOutsideEverySection()
    {
        LeavesPageState page;
        QVERIFY(page.empty());
        // No user is set on the page and both requests belong to others, so no section takes them.
        // count() still reports the 2 requests held, while empty() follows the visible rows.
        page.takeRequests({make({u"1"_s}), make({u"2"_s})});
        QVERIFY(page.items().isEmpty());
        QCOMPARE(page.count(), 2);
        QVERIFY(page.empty());
        // Both requests are pending and so belong to this tab by status, but they still stand in
        // no section.
        page.setCurrentTab(2);
        QVERIFY(page.empty());
    }

    // Sections per tab for a board member and for everyone else.
    void sections_data()
    {
        QTest::addColumn<bool>("board");
        QTest::addColumn<int>("tab");
        QTest::addColumn<QStringList>("expected"); // "label:ids"
        // In the first tab a board member's own request comes first and the rest share one
        // section, including those this user is to approve. Rows keep the order of the input.
        QTest::newRow("board, all") << true << 0 << QStringList{u"Đơn của tôi:mine"_s, u"Đơn khác:toMe,toMeOk,other,otherOk,rej"_s};
        // Here the other people's requests are split by approver: toMeOk was assigned to this user
        // and otherOk to someone else.
        QTest::newRow("board, approved") << true << 1 << QStringList{u"Đơn tôi duyệt:toMeOk"_s, u"Đơn khác:otherOk"_s};
        // Requests waiting for this user come before the user's own. The pending "other", which
        // waits for another approver, is in no section of this tab.
        QTest::newRow("board, pending") << true << 2 << QStringList{u"Chờ tôi duyệt:toMe"_s, u"Đơn của tôi:mine"_s};
        // The one rejected request was made by someone else, and it gets no section here even
        // though this user is its approver.
        QTest::newRow("board, final") << true << 3 << QStringList{};
        // Outside the board only the user's own requests are listed; being named as approver of
        // toMe does not bring it in.
        QTest::newRow("member, all") << false << 0 << QStringList{u"Đơn của tôi:mine"_s};
        QTest::newRow("member, pending") << false << 2 << QStringList{u"Đơn của tôi:mine"_s};
        QTest::newRow("member, approved") << false << 1 << QStringList{};
    }
    void sections()
    {
        QFETCH(bool, board);
        QFETCH(int, tab);
        QFETCH(QStringList, expected);
        const QString me = u"u-me"_s;
        QList<LeaveRequest> all;
        // Each entry is id, requester, approver and, where it is not pending, status. Together
        // they cover own requests, those assigned to this user and those between two other people.
        all << make({u"mine"_s, me, u"u-boss"_s})
            << make({u"toMe"_s, u"u-x"_s, me})
            << make({u"toMeOk"_s, u"u-x"_s, me, u"approved"_s})
            << make({u"other"_s, u"u-x"_s, u"u-boss"_s})
            << make({u"otherOk"_s, u"u-x"_s, u"u-boss"_s, u"approved"_s})
            << make({u"rej"_s, u"u-x"_s, me, u"rejected"_s});
        // The tab filter comes first, as leaveSections() gets a list already reduced to the tab.
        QList<LeaveRequest> inTab;
        for (const LeaveRequest &r : all)
            if (leaveInTab(r, tab))
                inTab << r;
        QStringList got;
        // The rows of a section are indexes into the list that was passed, so ids must be read
        // from inTab. Reading them from the full list would name the wrong requests as soon as the
        // tab drops one.
        for (const LeaveSection &s : leaveSections(inTab, me, board, tab)) {
            QStringList ids;
            for (int i : s.rows)
                ids << inTab.at(i).id();
            got << s.label + u':' + ids.join(u',');
        }
        QCOMPARE(got, expected);
    }

    // With no user id nothing can be the user's own, so a non-member gets no sections at all,
    // while a board member still sees the request among the others.
    void sectionsWithoutUser()
    {
        const QList<LeaveRequest> all{make({u"a"_s, u"u-x"_s, u"u-y"_s})};
        QVERIFY(leaveSections(all, QString(), false, 0).isEmpty());
        const QList<LeaveSection> board = leaveSections(all, QString(), true, 0);
        QCOMPARE(board.size(), 1);
        QCOMPARE(board.first().label, u"Đơn khác"_s);
    }

    // The form's span and days.
    void computeRange_data()
    {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        // Day parts as numbers, cast to LeaveDayPart in computeRange(): 0 is the full day from
        // 08:00 to 17:00, 1 the morning until 12:00, 2 the afternoon from 13:00. A half counts
        // 0.5.
        QTest::addColumn<int>("part");
        QTest::addColumn<QTime>("from");
        QTest::addColumn<QTime>("to");
        QTest::addColumn<QDateTime>("expStart");
        QTest::addColumn<QDateTime>("expEnd");
        QTest::addColumn<double>("days");
        const QDate d10(2026, 3, 10), d12(2026, 3, 12);
        const QTime nine(9, 0), ten(10, 0);
        // An invalid QDate stands for an end date that was not chosen; the leave then ends on its
        // start day.
        QTest::newRow("one full day") << u"annual"_s << d10 << QDate() << 0 << nine << ten << at(d10, 8) << at(d10, 17) << 1.0;
        // Both ends count, so the 10th to the 12th is 3 days. The morning choice applies to a
        // single day only, and the span keeps the full hours 08:00 to 17:00.
        QTest::newRow("three days, morning ignored") << u"annual"_s << d10 << d12 << 1 << nine << ten << at(d10, 8) << at(d12, 17) << 3.0;
        QTest::newRow("morning") << u"sick"_s << d10 << d10 << 1 << nine << ten << at(d10, 8) << at(d10, 12) << 0.5;
        QTest::newRow("afternoon") << u"sick"_s << d10 << QDate() << 2 << nine << ten << at(d10, 13) << at(d10, 17) << 0.5;
        // An hourly type puts both clock times on the start day, ignores the end date of the 12th
        // and counts 0 days.
        QTest::newRow("late, hourly") << u"late"_s << d10 << d12 << 0 << nine << ten << at(d10, 9) << at(d10, 10) << 0.0;
        // From Friday the 13th to Monday the 16th is 4 days, with Saturday and Sunday included.
        QTest::newRow("weekend days count") << u"annual"_s << QDate(2026, 3, 13) << QDate(2026, 3, 16) << 0 << nine << ten
                                            << at(QDate(2026, 3, 13), 8) << at(QDate(2026, 3, 16), 17) << 4.0;
    }
    void computeRange()
    {
        QFETCH(QString, type);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(int, part);
        QFETCH(QTime, from);
        QFETCH(QTime, to);
        QFETCH(QDateTime, expStart);
        QFETCH(QDateTime, expEnd);
        QFETCH(double, days);
        LeaveFormInput in;
        in.type = type;
        in.startDate = start;
        // The end date is optional in the form, so an invalid date from the table leaves it unset
        // instead of being stored as a chosen date.
        if (end.isValid())
            in.endDate = end;
        in.dayPart = LeaveDayPart(part);
        in.startTime = from;
        in.endTime = to;
        const auto span = computeLeaveRange(in);
        QVERIFY(span);
        QCOMPARE(span->start, expStart);
        QCOMPARE(span->end, expEnd);
        QCOMPARE(span->totalDays, days);
    }

    // "Sáng" stays chosen across a later end date and takes effect again back on one day.
    void morningThenLaterEnd()
    {
        LeaveFormInput in;
        in.startDate = QDate(2026, 3, 10);
        in.dayPart = LeaveDayPart::Morning;
        in.endDate = QDate(2026, 3, 11);
        // The stored day part is not reset by the later end date; it is merely left out of the
        // count while the leave spans two days. Moving the end back to the 10th therefore gives
        // 0.5 again without choosing it anew.
        QVERIFY(!leaveIsSingleDay(in));
        QCOMPARE(computeLeaveRange(in)->totalDays, 2.0);
        in.endDate = QDate(2026, 3, 10);
        QVERIFY(leaveIsSingleDay(in));
        QCOMPARE(computeLeaveRange(in)->totalDays, 0.5);
    }

    // Follows one form input as it is filled in. The hint names one problem at a time: first the
    // missing date, then the approver, then the reason. The steps build on each other, so their
    // order matters.
    void checksAndHint()
    {
        LeaveFormInput in;
        // The second argument tells whether an approver has been chosen, as the approver is not
        // part of the input.
        QCOMPARE(leaveMissingHint(in, false), u"Hãy chọn thời gian nghỉ."_s);
        in.startDate = QDate(2026, 3, 10);
        QCOMPARE(leaveMissingHint(in, false), u"Hãy chọn người duyệt."_s);
        QCOMPARE(leaveMissingHint(in, true), u"Hãy nhập lý do xin phép."_s);
        // The reason is still empty here, yet the hint speaks of the dates: an invalid span is
        // reported ahead of a missing reason.
        in.endDate = QDate(2026, 3, 9);
        QVERIFY(leaveDateInvalid(in));
        QCOMPARE(leaveMissingHint(in, true), u"Ngày kết thúc phải bằng hoặc sau ngày bắt đầu."_s);
        in.type = u"late"_s; // the end date plays no part for hours
        QVERIFY(!leaveDateInvalid(in));
        // Equal times are already invalid, since the end must be strictly later, and then there is
        // no span to compute.
        in.endTime = in.startTime;
        QVERIFY(leaveTimeInvalid(in));
        QVERIFY(!computeLeaveRange(in));
        QCOMPARE(leaveMissingHint(in, true), u"Giờ kết thúc phải sau giờ bắt đầu."_s);
        // The suggested end is one hour after the start and wraps past midnight: 23:15 gives
        // 00:15. As a clock time that is again earlier than the start.
        in.startTime = QTime(23, 15);
        in.endTime = QTime(23, 0);
        QCOMPARE(leaveEndTimeSuggestion(in), QTime(0, 15));
    }

    void mayDecideAndWithdraw()
    {
        // Noon on the day the default request starts, so its 08:00 start is already past.
        const QDateTime now = at(QDate(2026, 3, 10), 12);
        Req pending{u"p"_s, u"u-me"_s, u"u-boss"_s};
        QVERIFY(leaveMayDecide(make(pending), u"u-boss"_s));
        QVERIFY(!leaveMayDecide(make(pending), u"u-me"_s));
        // A pending request may be withdrawn by its requester even after its start time; the start
        // matters once the request is approved, as the next cases show.
        QVERIFY(leaveMayWithdraw(make(pending), u"u-me"_s, now));
        Req future = pending;
        future.status = u"approved"_s;
        // Approved and starting tomorrow: the requester may still withdraw, but the approver can
        // no longer decide.
        future.start = at(QDate(2026, 3, 11), 8);
        QVERIFY(leaveMayWithdraw(make(future), u"u-me"_s, now));
        QVERIFY(!leaveMayDecide(make(future), u"u-boss"_s));
        future.start = at(QDate(2026, 3, 10), 8); // started this morning
        QVERIFY(!leaveMayWithdraw(make(future), u"u-me"_s, now));
        // Both final statuses end the matter for both sides, whatever the times are.
        for (const QString &status : {u"rejected"_s, u"cancelled"_s}) {
            Req done = pending;
            done.status = status;
            QVERIFY(!leaveMayWithdraw(make(done), u"u-me"_s, now));
            QVERIFY(!leaveMayDecide(make(done), u"u-boss"_s));
        }
    }

    void detailRows()
    {
        Req r{u"1"_s};
        QStringList labels;
        // Each row is a map handed over as a QVariant; just the labels are compared, so this fixes
        // which rows appear and in which order.
        for (const QVariant &row : leaveDetailRows(make(r)))
            labels << row.toMap().value(u"label"_s).toString();
        QCOMPARE(labels, (QStringList{u"Thời gian"_s, u"Người xin"_s, u"Người duyệt"_s, u"Lý do"_s}));
        // The handover row appears only when the request has such a person, and it stands before
        // the reason instead of at the end.
        r.handoverName = u"Dũng"_s;
        labels.clear();
        for (const QVariant &row : leaveDetailRows(make(r)))
            labels << row.toMap().value(u"label"_s).toString();
        QCOMPARE(labels, (QStringList{u"Thời gian"_s, u"Người xin"_s, u"Người duyệt"_s, u"Bàn giao"_s, u"Lý do"_s}));
    }

    // Exactly one of the twelve codes is marked, none for another code.
    void typeSheet_data()
    {
        QTest::addColumn<QString>("current");
        QTest::addColumn<int>("marked");
        // The cases are generated from the groups themselves, so a new code is tried without a new
        // line here, but the fixed count of 12 in typeSheet() then has to change with it.
        for (const LeaveTypeGroup &g : leaveTypeGroups())
            for (const QString &code : g.codes)
                QTest::newRow(qPrintable(code)) << code << 1;
        QTest::newRow("unknown") << u"holiday"_s << 0;
    }
    void typeSheet()
    {
        QFETCH(QString, current);
        QFETCH(int, marked);
        LeaveTypeSheetState sheet;
        // start() takes the current code, and the groups read afterwards carry the mark. A code
        // outside the table leaves every row unmarked.
        sheet.start(current);
        int count = 0;
        int rows = 0;
        QStringList titles;
        for (const QVariant &g : sheet.groups()) {
            titles << g.toMap().value(u"title"_s).toString();
            for (const QVariant &row : g.toMap().value(u"rows"_s).toList()) {
                ++rows;
                count += row.toMap().value(u"selected"_s).toBool() ? 1 : 0;
            }
        }
        QCOMPARE(rows, 12);
        QCOMPARE(count, marked);
        QCOMPARE(titles, (QStringList{u"NGHỈ"_s, u"LỆCH GIỜ TRONG NGÀY"_s, u"VẪN LÀM VIỆC"_s, u"KHÁC"_s}));
        // An unknown code shares the icon of "other", although its label differs from the label of
        // that code.
        QCOMPARE(leaveTypeIcon(u"holiday"_s), leaveTypeIcon(u"other"_s));
    }

    // Five profiles, three of which drop out for different reasons: the user, a bot and a disabled
    // account. An admin is offered like a member.
    void handoverCandidates()
    {
        const auto profile = [](const QString &id, const QString &name, const QString &role, const QString &status) {
            Result<Profile> p = Profile::fromJson(QJsonObject{{u"id"_s, id}, {u"display_name"_s, name}, {u"role"_s, role}, {u"status"_s, status}});
            return std::move(p).value();
        };
        const QList<Profile> profiles{profile(u"me"_s, u"Tôi Đây"_s, u"member"_s, u"active"_s),
                                      profile(u"a"_s, u"Lê Cường"_s, u"member"_s, u"active"_s),
                                      profile(u"b"_s, u"Bot Trợ Lý"_s, u"bot"_s, u"active"_s),
                                      profile(u"c"_s, u"Phạm Dũng"_s, u"member"_s, u"disabled"_s),
                                      profile(u"d"_s, u"Trần Bình"_s, u"admin"_s, u"active"_s)};
        // Departments are looked up by profile id and are searchable too, which is how "ky thuat"
        // finds the first person without matching the name.
        const QHash<QString, QString> departments{{u"a"_s, u"Phòng Kỹ thuật"_s}, {u"d"_s, u"Phòng Kinh doanh"_s}};
        // Returns just the ids for one query. The query is normalized before the call, so "BÌNH"
        // finds "Trần Bình" whatever the case and accents.
        const auto ids = [&](const QString &query) {
            QStringList out;
            for (const HandoverCandidate &c : leaveHandoverCandidates(profiles, departments, u"me"_s, normalizeVn(query)))
                out << c.profile.id();
            return out;
        };
        QCOMPARE(ids(QString()), (QStringList{u"a"_s, u"d"_s}));
        QCOMPARE(ids(u"ky thuat"_s), QStringList{u"a"_s});
        QCOMPARE(ids(u"BÌNH"_s), QStringList{u"d"_s});
        // These two queries match names in the list, the disabled account and the user, so the
        // empty results show that searching does not bring back an excluded person.
        QCOMPARE(ids(u"dung"_s), QStringList{});
        QCOMPARE(ids(u"toi"_s), QStringList{});
    }

    void approverChoices()
    {
        // The entry without an id is dropped, since it could not be named as approver in a
        // request. The user's own entry stays, and the order of the pool is kept.
        const QList<MiniProfile> pool{MiniProfile(u"me"_s, u"Tôi"_s), MiniProfile(std::nullopt, u"Người dùng"_s),
                                      MiniProfile(u"b"_s, u"Bình"_s)};
        const QList<MiniProfile> choices = leaveApproverChoices(pool);
        // Checked first because QCOMPARE leaves the function on a mismatch; the indexes and ids
        // below are then read only from a list of two.
        QCOMPARE(choices.size(), 2);
        QCOMPARE(*choices.at(0).id(), u"me"_s);
        QCOMPARE(*choices.at(1).id(), u"b"_s);
    }
};

QTEST_GUILESS_MAIN(TestLeaveScreens)
#include "tst_leave_screens.moc"
