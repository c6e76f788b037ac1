#include "rpc_procedures.h"

#include "iso_time.h"
#include "table_store.h"

namespace kv::devbackend {

namespace {

const QString kMessages = QStringLiteral("messages");
const QString kMetadata = QStringLiteral("metadata");
const QString kStatus = QStringLiteral("status");

// The stand-ins of the task, leave and duty procedures that chat cards call. The records behind them
// (tasks, leave requests, rosters) are not kept here: a card is answered from its message alone. A card
// of the right kind, in a chat of the caller, still waiting for its answer gets "ok" and its message's
// status moves on (so that a reload shows the answer); anything else gets "stale_card".
struct CardAnswer
{
    QStringList kinds;          // the card kinds the procedure answers
    QString pending;            // the status of a card still waiting ("" = none stored means waiting)
    QString idKey;              // the metadata key that must equal `idParam`
    QString idParam;
};

void answer(RpcResult &out, const char *code)
{
    out.value = QJsonObject{{QStringLiteral("code"), QString::fromLatin1(code)}};
}

// The caller's card message that the procedure answers, or null.
const QJsonObject *findCard(RpcContext &ctx, const QJsonObject &args, const CardAnswer &a)
{
    const QJsonValue messageId = args.value(QStringLiteral("p_message_id"));
    const QJsonValue wanted = args.value(a.idParam);
    const QJsonObject *found = nullptr;
    if (messageId.isString()) {
        found = ctx.store.find(kMessages, QJsonObject{{QStringLiteral("id"), messageId}});
    } else {
        for (const QJsonObject &row : ctx.store.rows(kMessages)) {
            const QJsonObject meta = row.value(kMetadata).toObject();
            if (a.kinds.contains(meta.value(QStringLiteral("kind")).toString()) && meta.value(a.idKey) == wanted) {
                found = ctx.store.find(kMessages, QJsonObject{{QStringLiteral("id"), row.value(QStringLiteral("id"))}});
                break;
            }
        }
    }
    if (!found || !ctx.store.isMember(found->value(QStringLiteral("group_id")), ctx.caller.uid))
        return nullptr;
    const QJsonObject meta = found->value(kMetadata).toObject();
    if (!a.kinds.contains(meta.value(QStringLiteral("kind")).toString()) || meta.value(a.idKey) != wanted)
        return nullptr;
    const QJsonValue status = meta.value(kStatus);
    const QString current = status.isString() ? status.toString() : a.pending;
    return current == a.pending ? found : nullptr;
}

std::function<MaybeError(RpcContext &, const QJsonObject &, RpcResult &)>
cardProcedure(CardAnswer a, std::function<QJsonObject(const QJsonObject &args, const QJsonObject &meta)> next)
{
    return [a, next](RpcContext &ctx, const QJsonObject &args, RpcResult &out) -> MaybeError {
        const QJsonObject *card = findCard(ctx, args, a);
        if (!card) {
            answer(out, "stale_card");
            return std::nullopt;
        }
        QJsonObject meta = card->value(kMetadata).toObject();
        const QJsonObject patch = next(args, meta);
        for (auto it = patch.begin(); it != patch.end(); ++it)
            meta.insert(it.key(), it.value());
        if (auto err = ctx.store.update(kMessages, QJsonObject{{QStringLiteral("id"), card->value(QStringLiteral("id"))}},
                                        QJsonObject{{kMetadata, meta}}))
            return err;
        answer(out, "ok");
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
    const QStringList deadlineKinds{QStringLiteral("task_deadline"), QStringLiteral("task_invite"),
                                    QStringLiteral("task_done_request")};

    procedures.insert(QStringLiteral("confirm_task_deadline"),
                      {{pTask, pMessage, QStringLiteral("p_report_done")}, {QStringLiteral("p_report_done")}, false,
                       cardProcedure({deadlineKinds, QStringLiteral("pending"), taskId, pTask},
                                     [](const QJsonObject &args, const QJsonObject &meta) {
                                         if (meta.value(QStringLiteral("kind")).toString() == u"task_done_request")
                                             return status(QStringLiteral("confirmed"));
                                         return status(args.value(QStringLiteral("p_report_done")).toBool()
                                                           ? QStringLiteral("done_reported") : QStringLiteral("confirmed"));
                                     })});
    procedures.insert(QStringLiteral("request_task_extension"),
                      {{pTask, QStringLiteral("p_new_due"), QStringLiteral("p_reason"), pMessage}, {}, false,
                       cardProcedure({deadlineKinds, QStringLiteral("pending"), taskId, pTask},
                                     [](const QJsonObject &args, const QJsonObject &) {
                                         return QJsonObject{{kStatus, QStringLiteral("extend_requested")},
                                                            {QStringLiteral("extend_new_due"), args.value(QStringLiteral("p_new_due"))},
                                                            {QStringLiteral("extend_reason"), args.value(QStringLiteral("p_reason"))}};
                                     })});
    procedures.insert(QStringLiteral("decide_task_extension"),
                      {{pTask, QStringLiteral("p_approve"), pMessage}, {}, false,
                       cardProcedure({{QStringLiteral("task_extend_request")}, QStringLiteral("pending"), taskId, pTask},
                                     [](const QJsonObject &args, const QJsonObject &) {
                                         return status(args.value(QStringLiteral("p_approve")).toBool() ? QStringLiteral("approved")
                                                                                                       : QStringLiteral("rejected"));
                                     })});
    procedures.insert(QStringLiteral("decide_leave_request"),
                      {{QStringLiteral("p_request_id"), QStringLiteral("p_approve"), pMessage, QStringLiteral("p_note")},
                       {QStringLiteral("p_note")}, false,
                       cardProcedure({{QStringLiteral("leave_request")}, QStringLiteral("pending"), QStringLiteral("request_id"),
                                      QStringLiteral("p_request_id")},
                                     [](const QJsonObject &args, const QJsonObject &) {
                                         const bool approve = args.value(QStringLiteral("p_approve")).toBool();
                                         QJsonObject p = status(approve ? QStringLiteral("approved") : QStringLiteral("rejected"));
                                         const QString note = args.value(QStringLiteral("p_note")).toString().trimmed();
                                         if (!approve && !note.isEmpty())
                                             p.insert(QStringLiteral("note"), note);
                                         p.insert(QStringLiteral("decided_at"), nowTimestamp());
                                         return p;
                                     })});
    procedures.insert(QStringLiteral("report_duty_done"),
                      {{QStringLiteral("p_log_id"), pMessage}, {}, false,
                       cardProcedure({{QStringLiteral("duty_roster_assigned")}, QStringLiteral("pending"), QStringLiteral("log_id"),
                                      QStringLiteral("p_log_id")},
                                     [](const QJsonObject &, const QJsonObject &) { return status(QStringLiteral("done_reported")); })});
    procedures.insert(QStringLiteral("review_duty_roster"),
                      {{QStringLiteral("p_log_id"), QStringLiteral("p_done"), pMessage, QStringLiteral("p_note")},
                       {QStringLiteral("p_note")}, false,
                       cardProcedure({{QStringLiteral("duty_roster_review")}, QStringLiteral("done_reported"), QStringLiteral("log_id"),
                                      QStringLiteral("p_log_id")},
                                     [](const QJsonObject &args, const QJsonObject &) {
                                         return status(args.value(QStringLiteral("p_done")).toBool() ? QStringLiteral("confirmed_done")
                                                                                                    : QStringLiteral("confirmed_missed"));
                                     })});
    procedures.insert(QStringLiteral("respond_duty_swap"),
                      {{QStringLiteral("p_swap_id"), QStringLiteral("p_accept")}, {}, false,
                       cardProcedure({{QStringLiteral("duty_swap_request")}, QStringLiteral("pending"), QStringLiteral("swap_id"),
                                      QStringLiteral("p_swap_id")},
                                     [](const QJsonObject &args, const QJsonObject &) {
                                         return status(args.value(QStringLiteral("p_accept")).toBool() ? QStringLiteral("accepted")
                                                                                                      : QStringLiteral("declined"));
                                     })});
}

} // namespace kv::devbackend
