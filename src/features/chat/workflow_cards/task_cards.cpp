/*
 * Builds the cards for task invitations and reminders, completed and reopened tasks, claimed
 * subtasks and shared documents. Each builder reads the message metadata, fills a fresh
 * WorkflowCardView and returns it, with shared helpers choosing the subtitle and the priority and
 * due chips. The invitation is the most involved: its metadata version picks a short or a detailed
 * layout, and the detailed one offers deadline buttons or a status badge depending on who is
 * looking. The task cards end with a button that opens the task, while the document card relies on
 * the links in its rows.
 */
#include "features/chat/workflow_cards/card_kit.h"
#include "features/chat/workflow_cards/card_view.h"

#include "feature/task_actions.h"

#include <QJsonArray>

namespace kv {

using namespace cards;

namespace {

// The viewer's own message takes precedence over showSender. Since afterName is glued straight
// onto the sender's name, callers start it with a space.
QString subtitleFor(const CardInput &in, const QString &mine, const QString &afterName, const QString &other)
{
    if (in.isMine)
        return mine;
    if (in.showSender)
        return in.senderName + afterName;
    return other;
}

// A missing or unrecognised priority yields no chip rather than a default level.
std::optional<CardChip> priorityChip(const QString &priority, bool dark)
{
    if (priority == u"high")
        return CardChip{QStringLiteral("flag"), QStringLiteral("Ưu tiên Cao"), themed(dark, kRed, 0xFFF87171)};
    if (priority == u"medium")
        return CardChip{QStringLiteral("flag"), QStringLiteral("Ưu tiên Vừa"), themed(dark, kAmber, kAmberDark)};
    if (priority == u"low")
        return CardChip{QStringLiteral("flag"), QStringLiteral("Ưu tiên Thấp"), themed(dark, 0xFF475569, 0xFF94A3B8)};
    return std::nullopt;
}

// The invitation's due chip by calendar days from today.
std::optional<CardChip> dueInfo(const QJsonValue &due, const QDateTime &now, bool dark)
{
    const std::optional<QDateTime> d = parseDeadlineDate(due);
    if (!d)
        return std::nullopt;
    const QString icon = QStringLiteral("schedule");
    // Tested before the day count, so a task due at 08:00 today reads as overdue at 10:00 instead
    // of "Hạn hôm nay".
    if (*d < now)
        return CardChip{icon, QStringLiteral("Quá hạn · ") + hhmm(*d) + QLatin1Char(' ') + ddMM(*d),
                        themed(dark, 0xFFE11D48, 0xFFFDA4AF)};
    // Both times are converted to local dates first, so the count follows midnights and not
    // elapsed hours. At 23:00 on 14/03, a deadline at 01:00 on 15/03 gives 1 and reads "Hạn ngày
    // mai", though it is two hours away.
    const qint64 days = now.toLocalTime().date().daysTo(d->toLocalTime().date());
    if (days == 0)
        return CardChip{icon, QStringLiteral("Hạn hôm nay · ") + hhmm(*d), themed(dark, kAmber, 0xFFFDE047)};
    const quint32 green = themed(dark, kGreen, kGreenDark);
    if (days == 1)
        return CardChip{icon, QStringLiteral("Hạn ngày mai · ") + hhmm(*d), green};
    return CardChip{icon, QStringLiteral("Hạn ") + hhmm(*d) + QLatin1Char(' ') + ddMM(*d), green};
}

} // namespace

WorkflowCardView taskInviteCard(const CardInput &in, bool isReminder)
{
    const QJsonObject &m = in.metadata;
    WorkflowCardView v;
    const bool added = isTrue(m, QStringLiteral("added"));
    v.accent = themed(in.dark, kGreen, kGreenDark);
    v.icon = isReminder ? QStringLiteral("notifications_active") : QStringLiteral("assignment");
    // The reminder test comes first, so the "added" flag has no effect on a reminder's title or
    // subtitle.
    if (isReminder) {
        v.title = QStringLiteral("NHẮC NHIỆM VỤ");
        v.subtitle = in.isMine ? QStringLiteral("Bạn đã nhắc nhiệm vụ này") : QStringLiteral("Nhắc bạn hoàn thành nhiệm vụ");
    } else if (added) {
        v.title = QStringLiteral("THÊM VÀO NHIỆM VỤ");
        v.subtitle = subtitleFor(in, QStringLiteral("Bạn đã thêm vào nhiệm vụ"), QStringLiteral(" đã thêm bạn vào nhiệm vụ"),
                                 QStringLiteral("Bạn đã được thêm vào nhiệm vụ"));
    } else {
        v.title = QStringLiteral("GIAO NHIỆM VỤ");
        v.subtitle = subtitleFor(in, QStringLiteral("Bạn đã giao nhiệm vụ"), QStringLiteral(" giao cho bạn"),
                                 QStringLiteral("Bạn được giao nhiệm vụ"));
    }
    v.headline = trimmedOr(m, QStringLiteral("task_title"), QStringLiteral("Nhiệm vụ"));
    const QString taskId = text(m, QStringLiteral("task_id"));
    const QJsonValue dueValue = m.value(QStringLiteral("due_date"));
    const std::optional<CardChip> due = dueInfo(dueValue, in.now, in.dark);
    const std::optional<CardChip> priority = priorityChip(text(m, QStringLiteral("priority")), in.dark);
    // Only the JSON number 2 selects the detailed layout. A missing version, the string "2" or the
    // number 3 all fall to the short one.
    const QJsonValue version = m.value(QStringLiteral("v"));
    const bool v2 = version.isDouble() && version.toDouble() == 2;

    // The short layout stops here with at most the priority and due chips and a filled open
    // button. It never gets an action bar or a status badge, whoever is viewing.
    if (!v2) {
        if (priority)
            v.chips << *priority;
        if (due)
            v.chips << *due;
        setOpenTask(v, taskId, kGreen, WorkflowCardView::Open::Filled);
        return v;
    }

    const QString creator = trimmed(m, QStringLiteral("creator_name"));
    if (!creator.isEmpty())
        v.creatorLine = QStringLiteral("Người giao: ") + creator;
    v.descPreview = taskDescriptionPreview(text(m, QStringLiteral("desc_preview")));
    const QString code = trimmed(m, QStringLiteral("code"));
    // The code chip is added before priority and due, because chips keep their insertion order.
    if (!code.isEmpty())
        v.chips << CardChip{QStringLiteral("tag"), code, v.accent};
    if (priority)
        v.chips << *priority;
    if (due)
        v.chips << *due;

    const QString status = textOr(m, QStringLiteral("status"), QStringLiteral("pending"));
    const std::optional<QDateTime> dueTime = parseDeadlineDate(dueValue);
    // The deadline buttons need a signed-in viewer who is the assignee, a pending status and a due
    // date that parses. Without a readable date there is nothing to commit to or extend, so the
    // card falls back to the status badge. The same parsed date is then handed to the bar as
    // barDue.
    const bool bar = !in.viewerId.isEmpty() && in.viewerId == text(m, QStringLiteral("assignee_id"))
                     && status == u"pending" && dueTime.has_value();
    if (bar) {
        v.bar = WorkflowCardView::Bar::Deadline;
        v.barTarget = taskId;
        v.barDue = dueTime;
        // The extension button takes in.extensionSheet as its last value, so it is tied to whether
        // an extension request sheet is available. The commit button does not depend on it.
        v.buttons = {{QStringLiteral("commit"), QStringLiteral("Tôi sẽ hoàn thành đúng hạn"), CardButtonStyle::Primary,
                      QStringLiteral("check_circle_outline")},
                     {QStringLiteral("requestExtend"), QStringLiteral("Xin gia hạn"), CardButtonStyle::Outline,
                      QStringLiteral("more_time"), in.extensionSheet}};
        // The open button is compact here because it shares the card with the two action buttons;
        // without them it takes the filled style.
        setOpenTask(v, taskId, kGreen, WorkflowCardView::Open::Compact);
    } else {
        // The badge also receives the proposed new due date and the note, so it can describe more
        // than the bare status.
        v.pill = memberStatusBadge(status, parseDeadlineDate(m.value(QStringLiteral("extend_new_due"))),
                                   trimmed(m, QStringLiteral("note")));
        setOpenTask(v, taskId, kGreen, WorkflowCardView::Open::Filled);
    }
    return v;
}

WorkflowCardView taskDoneCard(const CardInput &in)
{
    const QJsonObject &m = in.metadata;
    // Switches subtitle and chip together: true words the card as the owner's confirmation ("Đã
    // xác nhận"), false as a report that the work is done ("Đã hoàn thành").
    const bool byOwner = isTrue(m, QStringLiteral("by_owner"));
    WorkflowCardView v;
    v.accent = themed(in.dark, kGreen, kGreenDark);
    v.icon = QStringLiteral("task_alt");
    v.title = QStringLiteral("NHIỆM VỤ HOÀN THÀNH");
    v.subtitle = byOwner ? subtitleFor(in, QStringLiteral("Bạn đã xác nhận hoàn thành"), QStringLiteral(" đã xác nhận hoàn thành"),
                                       QStringLiteral("Đã xác nhận hoàn thành"))
                         : subtitleFor(in, QStringLiteral("Bạn đã báo hoàn thành"), QStringLiteral(" đã hoàn thành"),
                                       QStringLiteral("Đã hoàn thành nhiệm vụ"));
    v.headline = trimmedOr(m, QStringLiteral("task_title"), QStringLiteral("Nhiệm vụ"));
    v.chips << CardChip{QStringLiteral("check_circle_outline"),
                        byOwner ? QStringLiteral("Đã xác nhận") : QStringLiteral("Đã hoàn thành"), v.accent};
    setOpenTask(v, text(m, QStringLiteral("task_id")), v.accent);
    return v;
}

WorkflowCardView taskReopenCard(const CardInput &in)
{
    const QJsonObject &m = in.metadata;
    WorkflowCardView v;
    v.accent = themed(in.dark, kAmber, kAmberDark);
    v.icon = QStringLiteral("replay");
    v.title = QStringLiteral("NHIỆM VỤ MỞ LẠI");
    v.subtitle = subtitleFor(in, QStringLiteral("Bạn đã mở lại nhiệm vụ"), QStringLiteral(" đã mở lại nhiệm vụ"),
                             QStringLiteral("Đã mở lại nhiệm vụ"));
    v.headline = trimmedOr(m, QStringLiteral("task_title"), QStringLiteral("Nhiệm vụ"));
    v.chips << CardChip{QStringLiteral("refresh"), QStringLiteral("Đang làm lại"), v.accent};
    setOpenTask(v, text(m, QStringLiteral("task_id")), v.accent);
    return v;
}

WorkflowCardView subtaskClaimedCard(const CardInput &in)
{
    const QJsonObject &m = in.metadata;
    WorkflowCardView v;
    v.accent = themed(in.dark, kBlue, kBlueDark);
    v.icon = QStringLiteral("pan_tool");
    v.title = QStringLiteral("VIỆC CON ĐÃ CÓ NGƯỜI NHẬN");
    v.subtitle = subtitleFor(in, QStringLiteral("Bạn đã nhận làm việc con"), QStringLiteral(" đã nhận làm việc con"),
                             QStringLiteral("Đã nhận làm việc con"));
    v.headline = trimmedOr(m, QStringLiteral("subtask_title"), QStringLiteral("Việc con"));
    // The headline names the subtask, so the parent task appears as a chip, left out when its
    // title is blank. The open button still leads to the parent through task_id.
    const QString task = trimmed(m, QStringLiteral("task_title"));
    if (!task.isEmpty())
        v.chips << CardChip{QStringLiteral("folder_open"), task, v.accent};
    setOpenTask(v, text(m, QStringLiteral("task_id")), v.accent);
    return v;
}

WorkflowCardView docShareCard(const CardInput &in)
{
    const QJsonObject &m = in.metadata;
    WorkflowCardView v;
    v.accent = themed(in.dark, kGreen, kGreenDark);
    v.icon = QStringLiteral("folder_shared");
    // Overrides the accent for the icon alone; chips keep the green accent.
    v.iconColor = themed(in.dark, kBlue, kBlueDark);
    v.title = QStringLiteral("TÀI LIỆU ĐƯỢC CHIA SẺ");
    v.subtitle = subtitleFor(in, QStringLiteral("Bạn đã chia sẻ tài liệu"), QStringLiteral(" chia sẻ với bạn"),
                             QStringLiteral("Bạn được chia sẻ tài liệu"));
    const QJsonValue docs = m.value(QStringLiteral("docs"));
    // toArray gives an empty array when "docs" is missing or not an array, so the card then simply
    // has no rows. Entries that are not objects are skipped one by one without losing the rest.
    for (const QJsonValue &d : docs.toArray()) {
        if (!d.isObject())
            continue;
        const QJsonObject o = d.toObject();
        const QString name = trimmed(o, QStringLiteral("name"));
        // A blank name falls back to "Tài liệu", and any type other than "sheet" gets the page
        // emoji. The url is stored as sent apart from trimming; WorkflowCard::openDocument decides
        // whether it may be opened.
        v.docs << CardDocRow{text(o, QStringLiteral("doc_type")) == u"sheet" ? QStringLiteral("📊") : QStringLiteral("📄"),
                             name.isEmpty() ? QStringLiteral("Tài liệu") : name, trimmed(o, QStringLiteral("url"))};
    }
    const QString role = trimmed(m, QStringLiteral("role_label"));
    // Lower-casing first lets "Chỉnh Sửa" match "sửa" and get the edit icon. Every other role,
    // such as "Xem", gets the visibility icon.
    if (!role.isEmpty())
        v.chips << CardChip{role.toLower().contains(QStringLiteral("sửa")) ? QStringLiteral("edit") : QStringLiteral("visibility"),
                            QStringLiteral("Quyền ") + role, v.accent};
    return v;
}

} // namespace kv
