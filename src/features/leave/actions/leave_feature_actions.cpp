/*
 * Runs the leave writes as remote procedure calls and marks the cached leave data stale after a
 * success. LeaveFeatureActions packs its arguments into a JSON object and goes through `create` or
 * `callOnRequest`, which await the answer and call refreshLeaves only on "ok" before handing back
 * the result. Chat cards enter through RoutedLeaveActions, which prefers the container's own
 * actions, so that this refresh happens, and otherwise awaits the backend's.
 */
#include "features/leave/actions/leave_feature_actions.h"

#include "feature/rpc_code.h"
#include "features/leave/providers/leave_providers.h"
#include "models/wire_time.h"
#include "services/push/push_service.h"

namespace kv {

namespace {

const QString kLog = QStringLiteral("[leaves] ");
const QString kOk = QStringLiteral("ok");

// A default QJsonValue is null, so the parameter is still sent, as null, instead of being left
// out. A text that is present but empty stays an empty text.
QJsonValue textOrNull(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue();
}

// The parameters are taken by value because the coroutine goes on after the caller has returned:
// its frame needs its own Ref and JSON across the co_await.
QCoro::Task<CreateLeaveResult> create(Ref ref, QJsonObject params)
{
    const RpcAnswer a = co_await callForAnswer(QStringLiteral("create_leave_request"), params, kLog);
    const CreateLeaveResult result = readCreateLeaveAnswer(a.answer);
    // No request id is passed on, even when the answer named one, so a create marks the list and
    // the badge but no detail.
    if (result.code == kOk)
        refreshLeaves(ref, std::nullopt);
    co_return result;
}

// Shared by deciding and cancelling. `requestId` comes separately from `params` because it is
// needed again after the await, to pick the detail to invalidate; any code but "ok" leaves the
// cached data as it is.
QCoro::Task<QString> callOnRequest(Ref ref, QString procedure, QString requestId, QJsonObject params)
{
    const RpcAnswer a = co_await callForAnswer(procedure, params, kLog);
    if (a.code == kOk)
        refreshLeaves(ref, requestId);
    co_return a.code;
}

} // namespace

QList<QPair<QString, QJsonValue>> createLeaveParams(const QString &approverId, const QDateTime &start,
                                                    const QDateTime &end, const std::optional<QString> &handoverTo,
                                                    const QString &reason, double totalDays, const QString &type)
{
    return {{QStringLiteral("p_type"), type},
            {QStringLiteral("p_start"), wireTimeText(start)},
            {QStringLiteral("p_end"), wireTimeText(end)},
            {QStringLiteral("p_reason"), reason},
            {QStringLiteral("p_approver_id"), approverId},
            {QStringLiteral("p_total_days"), totalDays},
            {QStringLiteral("p_handover_to"), textOrNull(handoverTo)},
            {QStringLiteral("p_attachment_url"), QJsonValue()}};
}

CreateLeaveResult readCreateLeaveAnswer(const QJsonValue &answer)
{
    if (!answer.isObject())
        return {answerCode(answer), std::nullopt};
    const QJsonValue id = answer.toObject().value(QLatin1String("request_id"));
    if (id.isString())
        return {answerCode(answer), id.toString()};
    // value() gives Undefined for a missing key, so an absent id and a null one are treated alike:
    // the answer keeps its code and has no id.
    if (id.isNull() || id.isUndefined())
        return {answerCode(answer), std::nullopt};
    // An answer with `request_id` 7, for example, ends here: its own code is dropped for "error",
    // so `create` does not refresh.
    return {QStringLiteral("error"), std::nullopt};
}

void refreshLeaves(Ref &ref, const std::optional<QString> &requestId)
{
    // The Ref may have been unmounted while the call was under way. Then there is nothing to mark,
    // and the callers still return the answer's code.
    ProviderContainer *container = ref.mounted() ? ref.container() : nullptr;
    if (!container)
        return;
    container->invalidate(myLeavesProvider);
    container->invalidate(pendingApprovalCountProvider);
    if (requestId)
        container->invalidate(leaveDetailProvider(*requestId));
}

QCoro::Task<CreateLeaveResult> LeaveFeatureActions::createLeave(QString approverId, QDateTime start, QDateTime end,
                                                                std::optional<QString> handoverTo, QString reason,
                                                                double totalDays, QString type)
{
    QJsonObject params;
    // QJsonObject keeps its keys sorted, so the order of createLeaveParams matters only to code
    // that reads that list directly.
    for (const auto &[name, value] : createLeaveParams(approverId, start, end, handoverTo, reason, totalDays, type))
        params.insert(name, value);
    // The coroutine gets a copy of m_ref and does not touch this object again, so the returned
    // task does not depend on the object's lifetime.
    return create(m_ref, std::move(params));
}

QCoro::Task<QString> LeaveFeatureActions::decideLeave(QString requestId, bool approve, std::optional<QString> note,
                                                      std::optional<QString> messageId)
{
    QJsonObject params{{QStringLiteral("p_request_id"), requestId},
                       {QStringLiteral("p_approve"), approve},
                       {QStringLiteral("p_message_id"), textOrNull(messageId)},
                       {QStringLiteral("p_note"), textOrNull(note)}};
    return callOnRequest(m_ref, QStringLiteral("decide_leave_request"), requestId, std::move(params));
}

QCoro::Task<QString> LeaveFeatureActions::decideLeave(QString requestId, bool approve, std::optional<QString> note,
                                                      QString messageId)
{
    // An empty message id becomes none and so goes out as a null p_message_id. Both branches give
    // an optional, which selects the other overload; a plain QString would call this one again
    // without end.
    return decideLeave(std::move(requestId), approve, std::move(note),
                       messageId.isEmpty() ? std::nullopt : std::optional<QString>(messageId));
}

QCoro::Task<QString> LeaveFeatureActions::cancelLeave(QString requestId)
{
    QJsonObject params{{QStringLiteral("p_request_id"), requestId}};
    return callOnRequest(m_ref, QStringLiteral("cancel_leave_request"), requestId, std::move(params));
}

const Provider<LeaveFeatureActions> leaveActionsProvider{
    QStringLiteral("leaveActionsProvider"),
    [](Ref &ref) { return std::make_shared<LeaveFeatureActions>(ref); }, ProviderLifetime::KeepAlive};

QCoro::Task<QString> RoutedLeaveActions::decideLeave(QString requestId, bool approve, std::optional<QString> note,
                                                     QString messageId)
{
    if (ProviderContainer *container = PushService::container())
        if (const std::shared_ptr<LeaveFeatureActions> actions = container->read(leaveActionsProvider)) {
            // Awaited here instead of returning the inner task, so that `actions` stays in this
            // coroutine's frame and keeps the object alive until the answer arrives.
            const QString code = co_await actions->decideLeave(requestId, approve, note, messageId);
            co_return code;
        }
    // Static, so that it outlives each call that is still awaiting it.
    static BackendLeaveActions backend;
    const QString code = co_await backend.decideLeave(requestId, approve, note, messageId);
    co_return code;
}

} // namespace kv
