/*
 * Builds the procedures that answer workflow cards, which are chat messages whose metadata holds a
 * kind, a record id, an addressee and a status. The procedures share one path: check the
 * arguments, find the card, judge whether the caller may answer it now, then merge a patch into
 * its metadata and store it. They differ only in a CardAnswer, which says which cards fit and who
 * answers them, and in a small function that makes the patch. Refusals are ordinary results with a
 * code, while bad arguments and failed writes come back as errors.
 */
#include "rpc_procedures.h"

#include "iso_time.h"
#include "table_store.h"
#include "text_bounds.h"

namespace kv::devbackend {

namespace {

const QString kMessages = QStringLiteral("messages");
const QString kMetadata = QStringLiteral("metadata");
// A key inside a card's metadata, not a column of the messages table.
const QString kStatus = QStringLiteral("status");

// The stand-ins of the task, leave and duty procedures that chat cards call. The records behind them
// (tasks, leave requests, rosters) are not kept here: a card is answered from its message alone. Only the
// card's addressee (named in its metadata) answers it; anyone else gets the procedure's refusal code. The
// addressee's answer to a card of the right kind, in a chat of theirs, still waiting for its answer gets
// "ok" and its message's status moves on (so that a reload shows the answer); anything else gets
// "stale_card".
struct Addressee
{
    QString key;     // the metadata key holding the one user who may answer
    QString refusal; // the code for anyone else
};

// The procedures below fill this by position, so the order of the fields matters: the last three
// are all strings, and swapping two of them would still compile.
struct CardAnswer
{
    QHash<QString, Addressee> kinds; // the card kinds the procedure answers, with who answers each
    QString pending;                 // the status of a card still waiting ("" = none stored means waiting)
    QString idKey;                   // the metadata key that must equal `idParam`
    QString idParam;
};

void answer(RpcResult &out, const QString &code)
{
    out.value = QJsonObject{{QStringLiteral("code"), code}};
}

// The card message that the procedure answers, or null.
const QJsonObject *findCard(RpcContext &ctx, const QJsonObject &args, const CardAnswer &a)
{
    const QJsonValue messageId = args.value(QStringLiteral("p_message_id"));
    const QJsonValue wanted = args.value(a.idParam);
    const QJsonObject *found = nullptr;
    // A message id given as a string names the card directly. Otherwise the messages are scanned
    // and the first one with a fitting kind and record id is taken.
    if (messageId.isString()) {
        found = ctx.store.find(kMessages, QJsonObject{{QStringLiteral("id"), messageId}});
    } else {
        for (const QJsonObject &row : ctx.store.rows(kMessages)) {
            const QJsonObject meta = row.value(kMetadata).toObject();
            if (a.kinds.contains(meta.value(QStringLiteral("kind")).toString()) && meta.value(a.idKey) == wanted) {
                // Looking the row up again by its id gives a pointer obtained the same way as in
                // the branch above, not one tied to the loop's own row.
                found = ctx.store.find(kMessages, QJsonObject{{QStringLiteral("id"), row.value(QStringLiteral("id"))}});
                break;
            }
        }
    }
    if (!found)
        return nullptr;
    const QJsonObject meta = found->value(kMetadata).toObject();
    // A message id alone is not enough: the message it names must also be of a fitting kind and
    // carry the wanted record id. The comparison is between JSON values, so the string "5" does
    // not equal the number 5.
    if (!a.kinds.contains(meta.value(QStringLiteral("kind")).toString()) || meta.value(a.idKey) != wanted)
        return nullptr;
    return found;
}

// The code for a card found: the addressee's refusal for anyone else, "stale_card" when the card is no
// longer the caller's to answer, empty when the answer goes through.
QString judge(RpcContext &ctx, const QJsonObject &card, const CardAnswer &a)
{
    // The card must have passed findCard, which ensures that its kind is in `kinds`. For an
    // unknown kind the lookup would give an Addressee with an empty refusal, and the caller of
    // this function reads an empty code as permission to go on.
    const QJsonObject meta = card.value(kMetadata).toObject();
    const Addressee who = a.kinds.value(meta.value(QStringLiteral("kind")).toString());
    const QJsonValue addressee = meta.value(who.key);
    // The addressee is tested before the status, so somebody else gets the refusal code even for a
    // card that has already been answered.
    if (!ctx.caller.isUser() || !addressee.isString() || addressee.toString() != ctx.caller.uid)
        return who.refusal;
    // An addressee who is no longer in the card's group can't answer it any more.
    if (!ctx.store.isMember(card.value(QStringLiteral("group_id")), ctx.caller.uid))
        return QStringLiteral("stale_card");
    const QJsonValue status = meta.value(kStatus);
    // A card without a status counts as waiting, whatever the procedure's pending status is. With
    // pending "done_reported", a card with no status can be answered, but one whose status is
    // "pending" is stale.
    const QString current = status.isString() ? status.toString() : a.pending;
    return current == a.pending ? QString() : QStringLiteral("stale_card");
}

// Arguments a card sends besides ids: a reason or note of bounded size, a new due that is a time.
MaybeError checkArguments(const QJsonObject &args)
{
    for (const char *text : {"p_reason", "p_note"})
        if (auto err = textTooLong(QString::fromLatin1(text), args.value(QString::fromLatin1(text)), kMaxTextChars))
            return err;
    const QJsonValue due = args.value(QStringLiteral("p_new_due"));
    // Leaving p_new_due out is accepted, but an explicit JSON null is not: it is neither undefined
    // nor a string, so it gets "22007" like a text that doesn't parse.
    if (!due.isUndefined() && (!due.isString() || !parseTimestamp(due.toString())))
        return procedureError(QStringLiteral("invalid input syntax for type timestamp with time zone"), QStringLiteral("22007"));
    return std::nullopt;
}

// Makes one procedure from its CardAnswer and `next`, which turns the arguments and the card's
// present metadata into the keys to change. The returned function captures both by value, since it
// is called long after the locals they were built from are gone. `next` runs only once the answer
// has been allowed, so it needs no checks of the caller or the status.
std::function<MaybeError(RpcContext &, const QJsonObject &, RpcResult &)>
cardProcedure(CardAnswer a, std::function<QJsonObject(const QJsonObject &args, const QJsonObject &meta)> next)
{
    return [a, next](RpcContext &ctx, const QJsonObject &args, RpcResult &out) -> MaybeError {
        if (auto err = checkArguments(args))
            return err;
        const QJsonObject *card = findCard(ctx, args, a);
        // A card that can't be found and a card that was already answered give the addressee the
        // same code.
        const QString refused = card ? judge(ctx, *card, a) : QStringLiteral("stale_card");
        if (!refused.isEmpty()) {
            answer(out, refused);
            // A refusal ends without an error, as the code in `out` is the whole answer.
            return std::nullopt;
        }
        // The patch is laid over a copy of the full metadata. Keys it doesn't name, such as the
        // kind, the record id and the addressee, thus survive, and later calls still need them to
        // find and judge the card.
        QJsonObject meta = card->value(kMetadata).toObject();
        const QJsonObject patch = next(args, meta);
        for (auto it = patch.begin(); it != patch.end(); ++it)
            meta.insert(it.key(), it.value());
        // "ok" is set only after the write has succeeded, so a failed update returns its error
        // without claiming success.
        if (auto err = ctx.store.update(kMessages, QJsonObject{{QStringLiteral("id"), card->value(QStringLiteral("id"))}},
                                        QJsonObject{{kMetadata, meta}}))
            return err;
        answer(out, QStringLiteral("ok"));
        return std::nullopt;
    };
}

QJsonObject status(const QString &s)
{
    return {{kStatus, s}};
}

} // namespace

void addWorkflowCardProcedures(QHash<QString, Procedure> &procedures)
{
    const QString taskId = QStringLiteral("task_id");
    const QString pTask = QStringLiteral("p_task_id");
    const QString pMessage = QStringLiteral("p_message_id");
    // The assignee answers a deadline reminder or an invitation; the task's owner confirms a reported
    // completion and decides an extension.
    const Addressee assignee{QStringLiteral("assignee_id"), QStringLiteral("not_member")};
    const Addressee owner{QStringLiteral("owner_id"), QStringLiteral("not_creator")};
    const QHash<QString, Addressee> assigneeKinds{{QStringLiteral("task_deadline"), assignee},
                                                  {QStringLiteral("task_invite"), assignee}};
    // This is a copy, so adding the owner's kind leaves assigneeKinds as it is.
    // request_task_extension uses the smaller set and therefore never matches a task_done_request
    // card.
    QHash<QString, Addressee> confirmKinds = assigneeKinds;
    confirmKinds.insert(QStringLiteral("task_done_request"), owner);

    procedures.insert(QStringLiteral("confirm_task_deadline"),
                      {{pTask, pMessage, QStringLiteral("p_report_done")}, {QStringLiteral("p_report_done")}, false,
                       cardProcedure({confirmKinds, QStringLiteral("pending"), taskId, pTask},
                                     [](const QJsonObject &args, const QJsonObject &meta) {
                                         // On this kind the owner is confirming a completion, so
                                         // p_report_done has no effect. On the assignee's kinds it
                                         // chooses between reporting the task done and merely
                                         // confirming the deadline.
                                         if (meta.value(QStringLiteral("kind")).toString() == u"task_done_request")
                                             return status(QStringLiteral("confirmed"));
                                         return status(args.value(QStringLiteral("p_report_done")).toBool()
                                                           ? QStringLiteral("done_reported") : QStringLiteral("confirmed"));
                                     })});
    procedures.insert(QStringLiteral("request_task_extension"),
                      {{pTask, QStringLiteral("p_new_due"), QStringLiteral("p_reason"), pMessage}, {}, false,
                       cardProcedure({assigneeKinds, QStringLiteral("pending"), taskId, pTask},
                                     [](const QJsonObject &args, const QJsonObject &) {
                                         // The wish is stored on the card itself. The status
                                         // leaves "pending", so a second request or a confirmation
                                         // on the same card gets "stale_card".
                                         return QJsonObject{{kStatus, QStringLiteral("extend_requested")},
                                                            {QStringLiteral("extend_new_due"), args.value(QStringLiteral("p_new_due"))},
                                                            {QStringLiteral("extend_reason"), args.value(QStringLiteral("p_reason"))}};
                                     })});
    // This answers a card of its own kind, addressed to the owner. The card on which the assignee
    // asked for the extension is not changed here.
    procedures.insert(QStringLiteral("decide_task_extension"),
                      {{pTask, QStringLiteral("p_approve"), pMessage}, {}, false,
                       cardProcedure({{{QStringLiteral("task_extend_request"), owner}}, QStringLiteral("pending"), taskId, pTask},
                                     [](const QJsonObject &args, const QJsonObject &) {
                                         // toBool gives false for a missing or non-boolean value,
                                         // so anything but a real true rejects. The other
                                         // yes-or-no arguments in these procedures are read the
                                         // same way.
                                         return status(args.value(QStringLiteral("p_approve")).toBool() ? QStringLiteral("approved")
                                                                                                       : QStringLiteral("rejected"));
                                     })});
    procedures.insert(QStringLiteral("decide_leave_request"),
                      {{QStringLiteral("p_request_id"), QStringLiteral("p_approve"), pMessage, QStringLiteral("p_note")},
                       {QStringLiteral("p_note")}, false,
                       cardProcedure({{{QStringLiteral("leave_request"), {QStringLiteral("approver_id"), QStringLiteral("not_approver")}}},
                                      QStringLiteral("pending"), QStringLiteral("request_id"),
                                      QStringLiteral("p_request_id")},
                                     [](const QJsonObject &args, const QJsonObject &) {
                                         const bool approve = args.value(QStringLiteral("p_approve")).toBool();
                                         QJsonObject p = status(approve ? QStringLiteral("approved") : QStringLiteral("rejected"));
                                         const QString note = args.value(QStringLiteral("p_note")).toString().trimmed();
                                         // A note is kept only with a rejection and only if
                                         // something is left after trimming: "  too late " is
                                         // stored as "too late", while blanks alone add no key. A
                                         // note sent with an approval is dropped.
                                         if (!approve && !note.isEmpty())
                                             p.insert(QStringLiteral("note"), note);
                                         // The time is recorded for approvals and rejections
                                         // alike.
                                         p.insert(QStringLiteral("decided_at"), nowTimestamp());
                                         return p;
                                     })});
    procedures.insert(QStringLiteral("report_duty_done"),
                      {{QStringLiteral("p_log_id"), pMessage}, {}, false,
                       cardProcedure({{{QStringLiteral("duty_roster_assigned"), {QStringLiteral("assignee_id"), QStringLiteral("not_assignee")}}},
                                      QStringLiteral("pending"), QStringLiteral("log_id"),
                                      QStringLiteral("p_log_id")},
                                     [](const QJsonObject &, const QJsonObject &) { return status(QStringLiteral("done_reported")); })});
    // The waiting status here is "done_reported", not "pending": the manager's verdict is taken on
    // a card that already says the duty was reported done, or that has no status. Either verdict
    // moves it on, so it can be given once.
    procedures.insert(QStringLiteral("review_duty_roster"),
                      {{QStringLiteral("p_log_id"), QStringLiteral("p_done"), pMessage, QStringLiteral("p_note")},
                       {QStringLiteral("p_note")}, false,
                       cardProcedure({{{QStringLiteral("duty_roster_review"), {QStringLiteral("manager_id"), QStringLiteral("not_manager")}}},
                                      QStringLiteral("done_reported"), QStringLiteral("log_id"),
                                      QStringLiteral("p_log_id")},
                                     [](const QJsonObject &args, const QJsonObject &) {
                                         return status(args.value(QStringLiteral("p_done")).toBool() ? QStringLiteral("confirmed_done")
                                                                                                    : QStringLiteral("confirmed_missed"));
                                     })});
    // No p_message_id is among the parameters, so a call made with just these two is matched by
    // findCard's scan for a duty_swap_request card with this swap_id.
    procedures.insert(QStringLiteral("respond_duty_swap"),
                      {{QStringLiteral("p_swap_id"), QStringLiteral("p_accept")}, {}, false,
                       cardProcedure({{{QStringLiteral("duty_swap_request"), {QStringLiteral("to_user_id"), QStringLiteral("not_recipient")}}},
                                      QStringLiteral("pending"), QStringLiteral("swap_id"),
                                      QStringLiteral("p_swap_id")},
                                     [](const QJsonObject &args, const QJsonObject &) {
                                         return status(args.value(QStringLiteral("p_accept")).toBool() ? QStringLiteral("accepted")
                                                                                                      : QStringLiteral("declined"));
                                     })});
}

} // namespace kv::devbackend
