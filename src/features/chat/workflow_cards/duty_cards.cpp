/*
 * Builds the views of the duty roster cards, from today's duty and its review to shift swaps and
 * notices about the roster. `dutyCard` picks one builder by the message kind, and each builder
 * fills a fresh view from the metadata alone, plus the dark flag for some accents. Cards that ask
 * for an answer show a `Duty` bar while their status is open and they carry an id to act on;
 * afterwards a pill tells the result. `DutyActionBar` runs the buttons and patches in the statuses
 * tested here, so both sides must use the same strings.
 */
#include "features/chat/workflow_cards/card_kit.h"
#include "features/chat/workflow_cards/card_view.h"

namespace kv {

using namespace cards;

namespace {

// "14/03/2025", or "" when the value is no date.
QString dutyDateText(const QJsonValue &value)
{
    const std::optional<QDateTime> d = parseDeadlineDate(value);
    return d ? ddMMyyyy(*d) : QString();
}

// Uses `v.accent` for the button, so the accent must be set before this is called.
void setOpenRoster(WorkflowCardView &v, const QJsonObject &m)
{
    setOpen(v, QStringLiteral("Mở lịch trực"), QStringLiteral("/duty-roster/"), text(m, QStringLiteral("roster_id")), v.accent);
}

// Keeps the headline filled when the roster has no title. The two swap cards read the title
// directly and may go without a headline.
QString rosterTitle(const QJsonObject &m)
{
    return trimmedOr(m, QStringLiteral("roster_title"), QStringLiteral("Trực nhật"));
}


// Tells a member that it is their turn. Pressing the button patches the status to "done_reported",
// which swaps the bar for the waiting pill; the manager's verdict gives one of the other two.
WorkflowCardView assigneeCard(const CardInput &in)
{
    const QJsonObject &m = in.metadata;
    WorkflowCardView v;
    const QString status = textOr(m, QStringLiteral("status"), QStringLiteral("pending"));
    const QString date = dutyDateText(m.value(QStringLiteral("duty_date")));
    v.accent = kGreen;
    v.borderColor = withAlpha(v.accent, 0.5);
    v.icon = QStringLiteral("checklist");
    v.title = QStringLiteral("TRỰC NHẬT HÔM NAY");
    v.subtitle = date.isEmpty() ? QStringLiteral("Tới lượt bạn trực") : QStringLiteral("Trực ngày ") + date;
    v.headline = rosterTitle(m);
    const QString logId = text(m, QStringLiteral("log_id"));
    // Without a log id there is nothing to report on, so a pending card then has neither bar nor
    // pill.
    if (!logId.isEmpty() && status == u"pending") {
        v.bar = WorkflowCardView::Bar::Duty;
        v.barTarget = logId;
        v.buttons = {{QStringLiteral("reportDone"), QStringLiteral("Xác nhận đã làm xong"), CardButtonStyle::Primary,
                      QStringLiteral("task_alt")}};
    } else if (status == u"done_reported") {
        v.pill = CardPill{QStringLiteral("✅ Đã báo hoàn thành — chờ quản lý duyệt"), kGreen};
    } else if (status == u"confirmed_done") {
        v.pill = CardPill{QStringLiteral("✅ Quản lý đã xác nhận hoàn thành"), kGreen};
    } else if (status == u"confirmed_missed") {
        v.pill = CardPill{QStringLiteral("❌ Quản lý đánh dấu chưa hoàn thành"), kRed};
    }
    setOpenRoster(v, m);
    // An answered card is dimmed only slightly, to 0.85, where the deadline cards go down to 0.7.
    v.opacity = status == u"pending" ? 1.0 : 0.85;
    return v;
}

// The manager's side of a reported duty: confirm it as done or mark it as missed.
WorkflowCardView reviewCard(const CardInput &in)
{
    const QJsonObject &m = in.metadata;
    WorkflowCardView v;
    // The default is "done_reported", not "pending" as on the other cards with buttons, because
    // that is the status in which a review is open. A message without a status can thus still be
    // reviewed.
    const QString status = textOr(m, QStringLiteral("status"), QStringLiteral("done_reported"));
    const QString date = dutyDateText(m.value(QStringLiteral("duty_date")));
    const QString name = trimmedOr(m, QStringLiteral("assignee_name"), QStringLiteral("Thành viên"));
    v.accent = kAmber;
    v.borderColor = withAlpha(v.accent, 0.5);
    v.icon = QStringLiteral("fact_check");
    v.title = QStringLiteral("CHỜ DUYỆT TRỰC NHẬT");
    v.subtitle = name + QStringLiteral(" đã báo hoàn thành");
    // The date is an optional ending, so the sentence also reads well when duty_date is missing or
    // cannot be parsed.
    if (!date.isEmpty())
        v.subtitle += QStringLiteral(" ngày ") + date;
    v.headline = rosterTitle(m);
    const QString logId = text(m, QStringLiteral("log_id"));
    if (!logId.isEmpty() && status == u"done_reported") {
        v.bar = WorkflowCardView::Bar::Duty;
        v.barTarget = logId;
        // Both buttons call `reviewCompletion` with the log id; only the verdict passed along
        // differs.
        v.buttons = {{QStringLiteral("reviewDone"), QStringLiteral("Hoàn thành"), CardButtonStyle::Primary, QStringLiteral("check")},
                     {QStringLiteral("reviewMissed"), QStringLiteral("Chưa hoàn thành"), CardButtonStyle::Danger,
                      QStringLiteral("close")}};
    } else if (status == u"confirmed_done") {
        v.pill = CardPill{QStringLiteral("✅ Đã xác nhận hoàn thành"), kGreen};
    } else if (status == u"confirmed_missed") {
        v.pill = CardPill{QStringLiteral("❌ Đã đánh dấu chưa hoàn thành"), kRed};
    }
    setOpenRoster(v, m);
    v.opacity = status == u"done_reported" ? 1.0 : 0.85;
    return v;
}

// Tells the verdict of a review and offers no buttons.
WorkflowCardView resultCard(const CardInput &in)
{
    const QJsonObject &m = in.metadata;
    WorkflowCardView v;
    // Only "confirmed_done" counts as done; any other status, even a missing one, is drawn as a
    // missed duty in red.
    const bool done = text(m, QStringLiteral("status")) == u"confirmed_done";
    const QString date = dutyDateText(m.value(QStringLiteral("duty_date")));
    v.accent = done ? themed(in.dark, kGreen, kGreenDark) : kRed;
    v.icon = done ? QStringLiteral("check_circle") : QStringLiteral("cancel");
    v.title = QStringLiteral("KẾT QUẢ TRỰC NHẬT");
    // With a date the text becomes a phrase such as "Hoàn thành ngày 14/03/2025"; without one it
    // stands alone.
    if (date.isEmpty())
        v.subtitle = done ? QStringLiteral("Đã hoàn thành") : QStringLiteral("Chưa hoàn thành");
    else
        v.subtitle = (done ? QStringLiteral("Hoàn thành") : QStringLiteral("Chưa hoàn thành")) + QStringLiteral(" ngày ") + date;
    v.headline = rosterTitle(m);
    setOpenRoster(v, m);
    return v;
}

// Asks a colleague to agree to a shift swap. It has no button to open the roster, so `open` keeps
// its default of None.
WorkflowCardView swapRequestCard(const CardInput &in)
{
    const QJsonObject &m = in.metadata;
    WorkflowCardView v;
    const QString status = textOr(m, QStringLiteral("status"), QStringLiteral("pending"));
    const QString from = trimmedOr(m, QStringLiteral("from_user_name"), QStringLiteral("Đồng nghiệp"));
    v.accent = kAmber;
    v.borderColor = withAlpha(v.accent, 0.5);
    v.icon = QStringLiteral("swap_horiz");
    v.title = QStringLiteral("XIN ĐỔI CA");
    v.subtitle = from + QStringLiteral(" xin đổi ca trực");
    v.headline = trimmed(m, QStringLiteral("roster_title"));
    const QString fromDate = dutyDateText(m.value(QStringLiteral("from_date")));
    const QString toDate = dutyDateText(m.value(QStringLiteral("to_date")));
    // Each date gets its own chip, so one that cannot be parsed does not hide the other.
    if (!fromDate.isEmpty())
        v.chips << CardChip{QStringLiteral("arrow_upward"), from + QStringLiteral(": ") + fromDate, kAmber};
    if (!toDate.isEmpty())
        v.chips << CardChip{QStringLiteral("arrow_downward"), QStringLiteral("Bạn nhận: ") + toDate, kAmber};
    const QString swapId = text(m, QStringLiteral("swap_id"));
    if (!swapId.isEmpty() && status == u"pending") {
        v.bar = WorkflowCardView::Bar::Duty;
        // The bar acts on the swap, not on a duty log: "swapAccept" and "swapDecline" pass this id
        // to `respondSwap`.
        v.barTarget = swapId;
        v.buttons = {{QStringLiteral("swapAccept"), QStringLiteral("Đồng ý"), CardButtonStyle::Primary, QStringLiteral("check")},
                     {QStringLiteral("swapDecline"), QStringLiteral("Từ chối"), CardButtonStyle::Danger, QStringLiteral("close")}};
    } else if (status == u"accepted") {
        v.pill = CardPill{QStringLiteral("✅ Bạn đã đồng ý đổi ca"), kGreen};
    } else if (status == u"declined") {
        v.pill = CardPill{QStringLiteral("❌ Bạn đã từ chối"), kRed};
    }
    v.opacity = status == u"pending" ? 1.0 : 0.85;
    return v;
}

// Brings the colleague's answer back to the one who asked for the swap.
WorkflowCardView swapResultCard(const CardInput &in)
{
    const QJsonObject &m = in.metadata;
    WorkflowCardView v;
    // Any status but "accepted" is shown as a refusal.
    const bool accepted = text(m, QStringLiteral("status")) == u"accepted";
    v.accent = accepted ? themed(in.dark, kGreen, kGreenDark) : kRed;
    v.icon = accepted ? QStringLiteral("check_circle") : QStringLiteral("cancel");
    v.title = QStringLiteral("KẾT QUẢ ĐỔI CA");
    v.subtitle = accepted ? QStringLiteral("Đồng nghiệp đã đồng ý") : QStringLiteral("Đồng nghiệp đã từ chối");
    v.headline = trimmed(m, QStringLiteral("roster_title"));
    const QString fromDate = dutyDateText(m.value(QStringLiteral("from_date")));
    const QString toDate = dutyDateText(m.value(QStringLiteral("to_date")));
    // The two chips describe one exchange, so they appear together or not at all, and not after a
    // refusal.
    if (accepted && !fromDate.isEmpty() && !toDate.isEmpty())
        v.chips = {{QStringLiteral("arrow_upward"), QStringLiteral("Bạn nhận: ") + toDate, v.accent},
                   {QStringLiteral("arrow_downward"), QStringLiteral("Họ nhận: ") + fromDate, v.accent}};
    return v;
}

// One card for two opposite notices: a manager cancelled a duty, or brought it back when
// `restored` is true.
WorkflowCardView cancelNoticeCard(const CardInput &in)
{
    const QJsonObject &m = in.metadata;
    WorkflowCardView v;
    const bool restored = isTrue(m, QStringLiteral("restored"));
    v.accent = restored ? themed(in.dark, kGreen, kGreenDark) : kRed;
    v.borderColor = withAlpha(v.accent, 0.5);
    v.icon = restored ? QStringLiteral("event_available") : QStringLiteral("event_busy");
    v.title = restored ? QStringLiteral("KHÔI PHỤC BUỔI TRỰC") : QStringLiteral("QUẢN LÝ HUỶ BUỔI TRỰC");
    const QString fromDate = dutyDateText(m.value(QStringLiteral("from_date")));
    const QString toDate = dutyDateText(m.value(QStringLiteral("to_date")));
    QString range;
    // From 14/03/2025 to 16/03/2025 gives "14/03/2025 – 16/03/2025"; an equal or missing end gives
    // just "14/03/2025". The formatted texts are compared, so two times on one day count as equal.
    // Without a start date the end date is ignored and the general subtitle below is used.
    if (!fromDate.isEmpty())
        range = toDate.isEmpty() || toDate == fromDate ? fromDate : QString(fromDate + QStringLiteral(" – ") + toDate);
    if (!range.isEmpty())
        v.subtitle = QStringLiteral("Ngày ") + range;
    else
        v.subtitle = restored ? QStringLiteral("Đã khôi phục") : QStringLiteral("Buổi trực đã bị huỷ");
    v.headline = rosterTitle(m);
    const QString reason = trimmed(m, QStringLiteral("reason"));
    // A reason is shown for a cancellation only; a restored duty leaves it out even if the
    // metadata has one.
    if (!restored && !reason.isEmpty())
        v.reasonLine = QStringLiteral("Lý do: ") + reason;
    // Set in both cases, as it tells the member whether they have to turn up.
    v.pill = CardPill{restored ? QStringLiteral("✅ Bạn trực lại như bình thường") : QStringLiteral("⚠️ Bạn KHÔNG cần trực ngày này"),
                      v.accent};
    setOpenRoster(v, m);
    return v;
}

// Plain notices with no status and no bar. They differ only in texts, icon, accent and, for a
// cancelled roster, a dimmed look.
WorkflowCardView infoCard(const QString &kind, const CardInput &in)
{
    WorkflowCardView v;
    if (kind == u"duty_roster_cancelled") {
        v.title = QStringLiteral("HUỶ LỊCH TRỰC");
        v.subtitle = QStringLiteral("Lịch trực đã bị huỷ");
        v.icon = QStringLiteral("event_busy");
        v.accent = kRed;
        v.opacity = 0.7;
    } else if (kind == u"duty_roster_updated") {
        v.title = QStringLiteral("ĐỔI LỊCH TRỰC");
        v.subtitle = QStringLiteral("Lịch trực đã được cập nhật");
        v.icon = QStringLiteral("edit_calendar");
        v.accent = themed(in.dark, kAmber, kAmberDark);
    } else {
        // Taken for every kind not matched so far, so an unknown kind also reads as "you were
        // added to the rotation".
        v.title = QStringLiteral("THÊM VÀO TRỰC NHẬT");
        v.subtitle = QStringLiteral("Bạn được thêm vào vòng xoay");
        v.icon = QStringLiteral("event_available");
        v.accent = themed(in.dark, kGreen, kGreenDark);
    }
    v.borderColor = withAlpha(v.accent, 0.5);
    v.headline = rosterTitle(in.metadata);
    setOpenRoster(v, in.metadata);
    return v;
}

} // namespace

// Picks the builder by exact kind. What matches none goes to `infoCard`, which never returns an
// empty view, so callers should pass duty kinds only.
WorkflowCardView dutyCard(const QString &kind, const CardInput &in)
{
    if (kind == u"duty_roster_assigned")
        return assigneeCard(in);
    if (kind == u"duty_roster_review")
        return reviewCard(in);
    if (kind == u"duty_roster_result")
        return resultCard(in);
    if (kind == u"duty_swap_request")
        return swapRequestCard(in);
    if (kind == u"duty_swap_result")
        return swapResultCard(in);
    if (kind == u"duty_manager_cancel_notice")
        return cancelNoticeCard(in);
    return infoCard(kind, in);
}

} // namespace kv
