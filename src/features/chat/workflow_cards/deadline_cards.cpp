/*
 * Builds the views of the task cards about deadlines: the reminder, the report of completion, the
 * request for more time and its outcome. Each function reads the message metadata, sets the accent
 * and texts, and adds a date chip when a date can be parsed. The first three then choose between
 * an action bar, for the one viewer who may act while the status is pending, and a pill that tells
 * the status. The buttons' action names are the ones `DeadlineActionBar` runs, and the status it
 * patches in leads to the pill on the next build. The functions keep no state, so equal input
 * gives an equal card.
 */
#include "features/chat/workflow_cards/card_kit.h"
#include "features/chat/workflow_cards/card_view.h"

namespace kv {

using namespace cards;

namespace {

// Gives the headline a generic word when the task has no title. The extension request card reads
// the bare title instead and may have no headline.
QString titleOr(const QJsonObject &m)
{
    return trimmedOr(m, QStringLiteral("task_title"), QStringLiteral("Nhiệm vụ"));
}

// Disabled while no extension sheet exists, since `runDeadline` would then treat the press as a
// cancel.
CardButton requestExtendButton(const CardInput &in)
{
    return {QStringLiteral("requestExtend"), QStringLiteral("Xin gia hạn"), CardButtonStyle::Outline,
            QStringLiteral("more_time"), in.extensionSheet};
}

// A note in the metadata takes the place of the standard "no longer valid" text.
CardPill expiredPill(const QJsonObject &m)
{
    const QString note = trimmed(m, QStringLiteral("note"));
    return {note.isEmpty() ? QStringLiteral("Hết hiệu lực") : note, kGrey};
}

} // namespace

// The assignee of a pending task gets buttons; other viewers, and the assignee after answering,
// get a status badge. Example: phase "overdue" and status "pending" give the assignee a red card
// with "reportDone" and "requestExtend".
WorkflowCardView taskDeadlineCard(const CardInput &in)
{
    const QJsonObject &m = in.metadata;
    WorkflowCardView v;
    // Any phase other than "overdue", a missing one included, is drawn as an upcoming deadline.
    const bool overdue = text(m, QStringLiteral("phase")) == u"overdue";
    const QString status = textOr(m, QStringLiteral("status"), QStringLiteral("pending"));
    v.accent = overdue ? kRed : kGreen;
    v.borderColor = withAlpha(v.accent, 0.5);
    v.title = overdue ? QStringLiteral("NHIỆM VỤ QUÁ HẠN") : QStringLiteral("NHẮC HẠN NHIỆM VỤ");
    v.subtitle = overdue ? QStringLiteral("Nhiệm vụ đã quá hạn") : QStringLiteral("Nhiệm vụ sắp tới hạn");
    v.icon = overdue ? QStringLiteral("warning_amber") : QStringLiteral("alarm");
    v.headline = titleOr(m);
    const std::optional<QDateTime> due = parseDeadlineDate(m.value(QStringLiteral("due_at")));
    if (due)
        v.chips << CardChip{QStringLiteral("schedule"),
                            (overdue ? QStringLiteral("Quá hạn · ") : QStringLiteral("Hạn ")) + fmtDeadlineDue(*due), v.accent};
    const QString taskId = text(m, QStringLiteral("task_id"));
    // Without the test for an empty viewer, a signed-out viewer ("") would match a card whose
    // assignee_id is empty and be offered the buttons.
    if (!in.viewerId.isEmpty() && in.viewerId == text(m, QStringLiteral("assignee_id")) && status == u"pending") {
        v.bar = WorkflowCardView::Bar::Deadline;
        v.barTarget = taskId;
        // The current due date reaches the extension sheet through the bar; it stays empty when
        // due_at could not be parsed.
        v.barDue = due;
        // Only the first button depends on the phase: a promise to be on time makes no sense once
        // the deadline has passed.
        if (overdue)
            v.buttons = {{QStringLiteral("reportDone"), QStringLiteral("Báo đã hoàn thành"), CardButtonStyle::Primary,
                          QStringLiteral("task_alt")},
                         requestExtendButton(in)};
        else
            v.buttons = {{QStringLiteral("commit"), QStringLiteral("Tôi sẽ hoàn thành đúng hạn"), CardButtonStyle::Primary,
                          QStringLiteral("check_circle_outline")},
                         requestExtendButton(in)};
    } else {
        // Also reached while the status is pending, for viewers other than the assignee.
        // extend_new_due and note are keys that `DeadlineActionBar::patchFor` writes.
        v.pill = memberStatusBadge(status, parseDeadlineDate(m.value(QStringLiteral("extend_new_due"))),
                                   trimmed(m, QStringLiteral("note")));
    }
    setOpenTask(v, taskId, v.accent);
    v.opacity = status == u"pending" ? 1.0 : 0.7;
    return v;
}

// Shown after a member reports a task done; the task's owner confirms it here.
WorkflowCardView taskDoneRequestCard(const CardInput &in)
{
    const QJsonObject &m = in.metadata;
    WorkflowCardView v;
    const QString status = textOr(m, QStringLiteral("status"), QStringLiteral("pending"));
    v.accent = themed(in.dark, kGreen, kGreenDark);
    v.borderColor = withAlpha(v.accent, 0.5);
    v.icon = QStringLiteral("task_alt");
    v.title = QStringLiteral("BÁO HOÀN THÀNH");
    const QString reporter = trimmedOr(m, QStringLiteral("reporter_name"), QStringLiteral("Thành viên"));
    v.subtitle = in.isMine ? QStringLiteral("Bạn đã báo hoàn thành") : reporter + QStringLiteral(" đã báo hoàn thành");
    v.headline = titleOr(m);
    const std::optional<QDateTime> due = parseDeadlineDate(m.value(QStringLiteral("due_date")));
    if (due)
        v.chips << CardChip{QStringLiteral("schedule"), QStringLiteral("Hạn ") + fmtDeadlineDue(*due), v.accent};
    const QString taskId = text(m, QStringLiteral("task_id"));
    if (!in.viewerId.isEmpty() && in.viewerId == text(m, QStringLiteral("owner_id")) && status == u"pending") {
        v.bar = WorkflowCardView::Bar::Deadline;
        v.barTarget = taskId;
        v.barDue = due;
        // The owner's confirmation reuses "reportDone", so it runs the same `confirmDeadline` call
        // as a member's report.
        v.buttons = {{QStringLiteral("reportDone"), QStringLiteral("Xác nhận hoàn thành"), CardButtonStyle::Primary,
                      QStringLiteral("verified")}};
    } else if (status == u"done_reported" || status == u"confirmed") {
        // "done_reported" counts as confirmed here because that is the status the owner's own
        // press patches into this card.
        v.pill = CardPill{QStringLiteral("✅ Đã xác nhận hoàn thành"), kGreen};
    } else if (status == u"superseded" || status == u"expired") {
        v.pill = expiredPill(m);
    } else {
        // Covers pending cards seen by anyone but the owner, and statuses not named above.
        v.pill = CardPill{QStringLiteral("⏳ Chờ chủ nhiệm vụ xác nhận"), kAmber};
    }
    setOpenTask(v, taskId, v.accent);
    v.opacity = status == u"pending" ? 1.0 : 0.7;
    return v;
}

// The owner of the task decides on this card. While it is pending, other viewers get neither bar
// nor pill, only the request itself.
WorkflowCardView taskExtendRequestCard(const CardInput &in)
{
    const QJsonObject &m = in.metadata;
    WorkflowCardView v;
    const QString status = textOr(m, QStringLiteral("status"), QStringLiteral("pending"));
    v.accent = kAmber;
    v.borderColor = withAlpha(kAmber, 0.5);
    v.icon = QStringLiteral("more_time");
    v.title = QStringLiteral("XIN GIA HẠN");
    const QString requester = trimmedOr(m, QStringLiteral("requester_name"), QStringLiteral("Thành viên"));
    v.subtitle = in.isMine ? QStringLiteral("Bạn xin gia hạn") : requester + QStringLiteral(" xin gia hạn");
    v.headline = trimmed(m, QStringLiteral("task_title"));
    const QString reason = trimmed(m, QStringLiteral("reason"));
    if (!reason.isEmpty()) {
        v.quote = reason;
        v.quoteColor = kAmber;
    }
    const std::optional<QDateTime> oldDue = parseDeadlineDate(m.value(QStringLiteral("old_due")));
    const std::optional<QDateTime> newDue = parseDeadlineDate(m.value(QStringLiteral("new_due")));
    if (newDue) {
        // With both dates the chip reads "old → new", with only the new one "Hạn mới …"; without a
        // new date there is no chip. The QString(…) around each branch gives both sides of ?: the
        // same type even if + yields a string builder.
        const QString t = oldDue ? QString(fmtDeadlineDue(*oldDue) + QStringLiteral(" → ") + fmtDeadlineDue(*newDue))
                                 : QString(QStringLiteral("Hạn mới ") + fmtDeadlineDue(*newDue));
        v.chips << CardChip{QStringLiteral("schedule"), t, kAmber};
    }
    const QString taskId = text(m, QStringLiteral("task_id"));
    if (!in.viewerId.isEmpty() && in.viewerId == text(m, QStringLiteral("owner_id")) && status == u"pending") {
        v.bar = WorkflowCardView::Bar::Deadline;
        v.barTarget = taskId;
        v.barDue = newDue;
        // "approve" and "reject" both end in `decideExtension`, and their patches set the statuses
        // tested below.
        v.buttons = {{QStringLiteral("approve"), QStringLiteral("Đồng ý"), CardButtonStyle::Primary, QStringLiteral("check")},
                     {QStringLiteral("reject"), QStringLiteral("Từ chối"), CardButtonStyle::Danger, QStringLiteral("close")}};
    } else if (status == u"approved") {
        v.pill = CardPill{QStringLiteral("✅ Đã đồng ý"), kGreen};
    } else if (status == u"rejected") {
        v.pill = CardPill{QStringLiteral("❌ Đã từ chối"), kRed};
    } else if (status == u"superseded" || status == u"expired") {
        v.pill = expiredPill(m);
    }
    setOpenTask(v, taskId, kAmber);
    v.opacity = status == u"pending" ? 1.0 : 0.7;
    return v;
}

// A closing notice with no bar, pill or fading. `cancelled` comes from the caller, not from the
// metadata.
WorkflowCardView taskOutcomeCard(const CardInput &in, bool cancelled)
{
    const QJsonObject &m = in.metadata;
    WorkflowCardView v;
    // A cancelled request is never shown as granted, even if the metadata still says approved.
    const bool granted = !cancelled && isTrue(m, QStringLiteral("approved"));
    if (cancelled) {
        v.subtitle = QStringLiteral("Đã huỷ yêu cầu gia hạn");
        v.icon = QStringLiteral("undo");
        v.accent = kSlate;
    } else if (granted) {
        v.subtitle = QStringLiteral("Đã đồng ý gia hạn");
        v.icon = QStringLiteral("check_circle");
        v.accent = themed(in.dark, kGreen, kGreenDark);
    } else {
        v.subtitle = QStringLiteral("Đã từ chối gia hạn");
        v.icon = QStringLiteral("cancel");
        v.accent = kRed;
    }
    v.title = QStringLiteral("GIA HẠN");
    QString title = trimmed(m, QStringLiteral("task_title"));
    // The title is looked for in the metadata, then in the message text, and last replaced by a
    // generic word.
    if (title.isEmpty())
        title = titleFromContent(in.content).value_or(QString());
    v.headline = title.isEmpty() ? QStringLiteral("Nhiệm vụ") : title;
    const std::optional<QDateTime> newDue = parseDeadlineDate(m.value(QStringLiteral("new_due")));
    // The new date is shown only when granted; on a refused or cancelled request it would look
    // like the deadline in force.
    if (granted && newDue)
        v.chips << CardChip{QStringLiteral("schedule"), QStringLiteral("Hạn mới ") + fmtDeadlineDue(*newDue), v.accent};
    setOpenTask(v, text(m, QStringLiteral("task_id")), v.accent);
    return v;
}

} // namespace kv
