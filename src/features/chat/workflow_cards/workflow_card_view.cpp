/*
 * Chooses the card builder for a workflow message: the kind string is tested against exact names
 * first, then against two prefixes, and the first match returns that builder's view of the input.
 */
#include "features/chat/workflow_cards/card_view.h"

namespace kv {

WorkflowCardView workflowCardView(const QString &kind, const CardInput &in)
{
    if (kind == u"task_invite" || kind == u"task_reminder")
        return taskInviteCard(in, kind == u"task_reminder");
    if (kind == u"doc_share")
        return docShareCard(in);
    if (kind == u"task_done")
        return taskDoneCard(in);
    if (kind == u"task_reopen")
        return taskReopenCard(in);
    if (kind == u"subtask_claimed")
        return subtaskClaimedCard(in);
    if (kind == u"task_deadline")
        return taskDeadlineCard(in);
    if (kind == u"task_done_request")
        return taskDoneRequestCard(in);
    if (kind == u"task_extend_request")
        return taskExtendRequestCard(in);
    if (kind == u"task_extend_result" || kind == u"task_extend_cancelled")
        return taskOutcomeCard(in, kind == u"task_extend_cancelled");
    if (kind == u"leave_request")
        return leaveRequestCard(in);
    if (kind == u"leave_handover")
        return leaveHandoverCard(in);
    // Any suffix after the prefix is accepted; calendarCard is not passed the kind, while dutyCard
    // is.
    if (kind.startsWith(u"calendar_"))
        return calendarCard(in);
    if (kind.startsWith(u"duty_"))
        return dutyCard(kind, in);
    // An unmatched kind, even an empty one, gives a value-initialized view and no error.
    return {};
}

} // namespace kv
