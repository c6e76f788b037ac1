/*
 * Builds two leave cards from message metadata: the request an approver decides on, and the notice
 * asking a colleague to cover. Both turn start_at and end_at into one schedule chip through
 * leaveRangeText, and both finish by setting the button that opens the leave. The request card
 * also weighs status and viewer to choose between decision buttons and a pill; the handover card
 * reads neither. No state is kept between calls, as each builder fills a fresh WorkflowCardView.
 */
#include "features/chat/workflow_cards/card_kit.h"
#include "features/chat/workflow_cards/card_view.h"
#include "features/chat/workflow_cards/leave_range.h"

#include "feature/leave_actions.h"

namespace kv {

using namespace cards;

QString leaveRangeText(const std::optional<QDateTime> &start, const std::optional<QDateTime> &end, bool hourly,
                       std::optional<double> days)
{
    if (!start || !end)
        return {};
    const bool oneDay = sameDay(*start, *end);
    if (hourly) {
        // Hourly leave within one day prints its date once, after the times. Across two days each
        // end carries its own date, as in "22:00 14/03 – 02:00 15/03". The day count is not used
        // for hourly types.
        if (oneDay)
            return hhmm(*start) + QStringLiteral("–") + hhmm(*end)
                   + QLatin1Char(' ') + ddMM(*start);
        return hhmm(*start) + QLatin1Char(' ') + ddMM(*start) + QStringLiteral(" – ") + hhmm(*end) + QLatin1Char(' ')
               + ddMM(*end);
    }
    QString t = oneDay ? ddMM(*start) : ddMM(*start) + QStringLiteral(" – ") + ddMM(*end);
    // The 'g' format drops trailing zeros, so 2.0 reads "(2 ngày)" and 0.5 reads "(0.5 ngày)".
    if (days)
        t += QStringLiteral(" (") + QString::number(*days, 'g', 15) + QStringLiteral(" ngày)");
    return t;
}

namespace {

QString typeName(const QJsonObject &m)
{
    // A label sent in the metadata wins; the type code is looked up only when that label is blank.
    const QString label = trimmed(m, QStringLiteral("type_label"));
    return label.isEmpty() ? LeaveType::label(textOr(m, QStringLiteral("type"), QStringLiteral("other"))) : label;
}

std::optional<double> totalDays(const QJsonObject &m)
{
    // Only a JSON number counts. A string such as "2" is treated as no count.
    const QJsonValue v = m.value(QStringLiteral("total_days"));
    if (v.isDouble())
        return v.toDouble();
    return std::nullopt;
}

void setOpenLeave(WorkflowCardView &v, const QJsonObject &m)
{
    setOpen(v, QStringLiteral("Mở đơn"), QStringLiteral("/leaves/"), text(m, QStringLiteral("request_id")), v.accent);
}

} // namespace

WorkflowCardView leaveRequestCard(const CardInput &in)
{
    const QJsonObject &m = in.metadata;
    WorkflowCardView v;
    const QString status = textOr(m, QStringLiteral("status"), QStringLiteral("pending"));
    const QString type = textOr(m, QStringLiteral("type"), QStringLiteral("other"));
    v.accent = themed(in.dark, kBlue, kBlueDark);
    v.borderColor = withAlpha(v.accent, 0.5);
    v.icon = QStringLiteral("event_note");
    v.title = QStringLiteral("ĐƠN XIN PHÉP");
    const QString requester = trimmedOr(m, QStringLiteral("requester_name"), QStringLiteral("Nhân sự"));
    v.subtitle = in.isMine ? QStringLiteral("Bạn gửi đơn") : requester + QStringLiteral(" gửi đơn xin duyệt");
    v.headline = typeName(m);
    const QString range = leaveRangeText(parseDeadlineDate(m.value(QStringLiteral("start_at"))),
                                         parseDeadlineDate(m.value(QStringLiteral("end_at"))), LeaveType::isHourly(type),
                                         totalDays(m).value_or(0));
    if (!range.isEmpty())
        v.chips << CardChip{QStringLiteral("schedule"), range, v.accent};
    const QString reason = trimmed(m, QStringLiteral("reason_preview"));
    if (!reason.isEmpty()) {
        v.quote = reason;
        v.quoteColor = v.accent;
        v.quoteAfterChips = true;
    }
    // Stays empty for pending and for any unrecognised status, so such cards get no outcome pill.
    std::optional<CardPill> state;
    if (status == u"approved")
        state = CardPill{QStringLiteral("✅ Đã duyệt"), kGreen};
    else if (status == u"rejected")
        state = CardPill{QStringLiteral("❌ Bị từ chối"), kRed};
    else if (status == u"cancelled")
        state = CardPill{QStringLiteral("↩️ Đã huỷ"), kGrey};
    // The note joins the outcome after a dot, as in "❌ Bị từ chối · lý do", and is ignored while
    // there is no outcome.
    const QString note = trimmed(m, QStringLiteral("note"));
    if (state && !note.isEmpty())
        state->text += QStringLiteral(" · ") + note;

    // Decision buttons go to the named approver while the request is pending. The empty check
    // stops a signed-out viewer from matching a blank approver_id. Otherwise an outcome shows its
    // pill, and a pending request shows the waiting pill to its sender alone; other viewers of a
    // pending request see neither.
    if (!in.viewerId.isEmpty() && in.viewerId == text(m, QStringLiteral("approver_id")) && status == u"pending") {
        v.bar = WorkflowCardView::Bar::Leave;
        v.barTarget = text(m, QStringLiteral("request_id"));
        v.buttons = {{QStringLiteral("approve"), QStringLiteral("Đồng ý"), CardButtonStyle::Primary, QStringLiteral("check")},
                     {QStringLiteral("reject"), QStringLiteral("Từ chối"), CardButtonStyle::Danger, QStringLiteral("close")}};
    } else if (state) {
        v.pill = state;
    } else if (status == u"pending" && in.isMine) {
        v.pill = CardPill{QStringLiteral("⏳ Đang chờ duyệt"), kAmber};
    }
    setOpenLeave(v, m);
    // Any status other than "pending" dims the card, unrecognised ones included.
    v.opacity = status == u"pending" ? 1.0 : 0.7;
    return v;
}

// Purely informative: it sets no action bar or pill, and its amber accent is the same in both
// themes.
WorkflowCardView leaveHandoverCard(const CardInput &in)
{
    const QJsonObject &m = in.metadata;
    WorkflowCardView v;
    const QString type = textOr(m, QStringLiteral("type"), QStringLiteral("other"));
    v.accent = kAmber;
    v.borderColor = withAlpha(kAmber, 0.5);
    v.icon = QStringLiteral("volunteer_activism");
    v.title = QStringLiteral("BÀN GIAO CÔNG VIỆC");
    const QString requester = trimmedOr(m, QStringLiteral("requester_name"), QStringLiteral("Đồng nghiệp"));
    v.subtitle = requester + QStringLiteral(" nhờ bạn hỗ trợ");
    v.headline = requester + QStringLiteral(" xin ") + typeName(m);
    // The day count only when the metadata carries one; the date part alone otherwise.
    const QString range = leaveRangeText(parseDeadlineDate(m.value(QStringLiteral("start_at"))),
                                         parseDeadlineDate(m.value(QStringLiteral("end_at"))), LeaveType::isHourly(type),
                                         totalDays(m));
    if (!range.isEmpty())
        v.chips << CardChip{QStringLiteral("schedule"), range, kAmber};
    setOpenLeave(v, m);
    return v;
}

} // namespace kv
