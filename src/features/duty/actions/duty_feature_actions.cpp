/*
 * Sends the duty roster writes as remote procedure calls and reduces every answer to a code, in
 * two cases with an id. A method builds its parameters and hands them to call or callForId, which
 * await the answer and, on "ok", mark the affected providers for reloading. The chat card entry
 * points at the end pick between these actions and the bare backend, depending on whether a
 * container exists at that moment. Both paths answer with the same kind of code, so the caller
 * needn't know which one ran.
 */
#include "features/duty/actions/duty_feature_actions.h"

#include "feature/rpc_code.h"
#include "features/duty/providers/duty_providers.h"
#include "services/push/push_service.h"

#include <QJsonArray>
#include <QJsonObject>

namespace kv {

namespace {

const QString kLog = QStringLiteral("[duty] ");
const QString kOk = QStringLiteral("ok");
const QString kRosterIdParam = QStringLiteral("p_roster_id");

// None becomes a JSON null, not a missing entry, so the parameter is still named in the call.
QJsonValue textOrNull(const std::optional<QString> &text)
{
    return text ? QJsonValue(*text) : QJsonValue();
}

// A name that occurs twice keeps its last value. The list's order is not carried over, as a
// QJsonObject keeps its own key order; parameters are matched by name.
QJsonObject toObject(const QList<QPair<QString, QJsonValue>> &params)
{
    QJsonObject out;
    for (const auto &[name, value] : params)
        out.insert(name, value);
    return out;
}

// How much an "ok" makes stale. Roster includes what ActiveOnly covers and adds the providers
// keyed by the roster's id.
enum class Refresh { Nothing, ActiveOnly, Roster };

// After "ok": the active roster, and with an id the roster's detail and overrides.
void refresh(Ref &ref, Refresh what, const std::optional<QString> &rosterId)
{
    // This runs after the awaited answer, when the ref may already be unmounted, so mounted() is
    // asked before container(). The write itself is done by then; only the reloading is skipped.
    ProviderContainer *container = ref.mounted() ? ref.container() : nullptr;
    if (!container || what == Refresh::Nothing)
        return;
    container->invalidate(activeDutyRosterProvider);
    // The id can be missing even after "ok", for example when a creation's answer has no text
    // under "roster_id". Then just the active roster is marked.
    if (what == Refresh::Roster && rosterId) {
        container->invalidate(dutyRosterDetailProvider(*rosterId));
        container->invalidate(dutyRosterOverridesProvider(*rosterId));
    }
}

// The calls run on copies of what they need, so that they outlive the actions object.
QCoro::Task<QString> call(Ref ref, QString procedure, QJsonObject params, Refresh what, std::optional<QString> rosterId)
{
    const RpcAnswer a = co_await callForAnswer(procedure, params, kLog);
    // Any other code goes back to the caller as it is and leaves the providers untouched.
    if (a.code == kOk)
        refresh(ref, what, rosterId);
    co_return a.code;
}

// Like call, but the id comes out of the answer instead of from the caller: a roster being created
// has none beforehand. The same id is used for the refresh and returned.
QCoro::Task<DutyCodeAndId> callForId(Ref ref, QString procedure, QJsonObject params, QString idKey, Refresh what)
{
    const RpcAnswer a = co_await callForAnswer(procedure, params, kLog);
    const DutyCodeAndId result = readDutyAnswer(a.answer, idKey);
    if (result.code == kOk)
        refresh(ref, what, result.id);
    co_return result;
}

} // namespace

QList<QPair<QString, QJsonValue>> dutyRosterWriteParams(const DutyRosterWrite &f)
{
    QJsonArray assignments;
    // A QMap is walked in ascending key order, so entries added as 3 then 1 are sent as weekday 1
    // then 3.
    for (auto it = f.weekdayAssignees.cbegin(); it != f.weekdayAssignees.cend(); ++it)
        assignments.append(QJsonObject{{QStringLiteral("weekday"), it.key()}, {QStringLiteral("assignee_id"), it.value()}});
    // The time gets its seconds by plain appending, "08:00" becoming "08:00:00", so notifyTime
    // must already be HH:mm; nothing here checks it.
    return {
        {QStringLiteral("p_title"), f.title},
        {QStringLiteral("p_assignments"), assignments},
        {QStringLiteral("p_start_date"), dutyDateText(f.startDate)},
        {QStringLiteral("p_notify_time"), QString(f.notifyTime + QStringLiteral(":00"))},
        {QStringLiteral("p_description"), textOrNull(f.description)},
        {QStringLiteral("p_location"), textOrNull(f.location)},
    };
}

DutyCodeAndId readDutyAnswer(const QJsonValue &answer, const QString &key)
{
    // The code is read from the answer whatever its shape, while the id needs an object with text
    // under the key: {"roster_id": 7} gives no id, because a number is not converted.
    const QJsonValue id = answer.isObject() ? answer.toObject().value(key) : QJsonValue();
    return {answerCode(answer), id.isString() ? std::optional<QString>(id.toString()) : std::nullopt};
}

QCoro::Task<DutyCodeAndId> DutyFeatureActions::createRoster(DutyRosterWrite fields)
{
    return callForId(m_ref, QStringLiteral("create_duty_roster"), toObject(dutyRosterWriteParams(fields)),
                     QStringLiteral("roster_id"), Refresh::Roster);
}

QCoro::Task<QString> DutyFeatureActions::updateRoster(QString rosterId, DutyRosterWrite fields)
{
    // An update sends the creation's parameters plus the roster's id, so a field added to
    // dutyRosterWriteParams reaches both procedures.
    QJsonObject params = toObject(dutyRosterWriteParams(fields));
    params.insert(kRosterIdParam, rosterId);
    return call(m_ref, QStringLiteral("update_duty_roster"), std::move(params), Refresh::Roster, rosterId);
}

QCoro::Task<QString> DutyFeatureActions::cancelRoster(QString rosterId)
{
    return call(m_ref, QStringLiteral("cancel_duty_roster"), QJsonObject{{kRosterIdParam, rosterId}}, Refresh::Roster, rosterId);
}

QCoro::Task<QString> DutyFeatureActions::managerRestoreShift(QString rosterId, QDateTime dutyDate)
{
    return call(m_ref, QStringLiteral("manager_restore_duty_shift"),
                QJsonObject{{kRosterIdParam, rosterId}, {QStringLiteral("p_duty_date"), dutyDateText(dutyDate)}},
                Refresh::Roster, rosterId);
}

QCoro::Task<QString> DutyFeatureActions::managerCancelRange(QString rosterId, QDateTime fromDate, QDateTime toDate,
                                                            QString reason)
{
    return call(m_ref, QStringLiteral("manager_cancel_duty_range"),
                QJsonObject{{kRosterIdParam, rosterId},
                            {QStringLiteral("p_from_date"), dutyDateText(fromDate)},
                            {QStringLiteral("p_to_date"), dutyDateText(toDate)},
                            {QStringLiteral("p_reason"), reason}},
                Refresh::Roster, rosterId);
}

// The note is sent as null on each call, since this method takes none. With only a log id at hand
// there is also no roster id to refresh by.
QCoro::Task<QString> DutyFeatureActions::reviewCompletion(QString logId, bool done, std::optional<QString> messageId)
{
    return call(m_ref, QStringLiteral("review_duty_roster"),
                QJsonObject{{QStringLiteral("p_log_id"), logId},
                            {QStringLiteral("p_done"), done},
                            {QStringLiteral("p_message_id"), textOrNull(messageId)},
                            {QStringLiteral("p_note"), QJsonValue()}},
                Refresh::Nothing, std::nullopt);
}

QCoro::Task<QString> DutyFeatureActions::reviewCompletion(QString logId, bool done, QString messageId)
{
    // An empty id means no message and is sent as null. The argument has to be an optional: that
    // type selects the other overload, whereas a plain QString would select this one again and
    // recurse without end.
    return reviewCompletion(std::move(logId), done,
                            messageId.isEmpty() ? std::nullopt : std::optional<QString>(messageId));
}

QCoro::Task<DutyCodeAndId> DutyFeatureActions::requestSwap(QString rosterId, QDateTime fromDate, QString toUser,
                                                           QDateTime toDate)
{
    return callForId(m_ref, QStringLiteral("request_duty_swap"),
                     QJsonObject{{kRosterIdParam, rosterId},
                                 {QStringLiteral("p_from_date"), dutyDateText(fromDate)},
                                 {QStringLiteral("p_to_user"), toUser},
                                 {QStringLiteral("p_to_date"), dutyDateText(toDate)}},
                     QStringLiteral("swap_id"), Refresh::Nothing);
}

// The caller knows the swap's id but not its roster's, so the roster's detail and overrides can't
// be addressed here.
QCoro::Task<QString> DutyFeatureActions::respondSwap(QString swapId, bool accept)
{
    return call(m_ref, QStringLiteral("respond_duty_swap"),
                QJsonObject{{QStringLiteral("p_swap_id"), swapId}, {QStringLiteral("p_accept"), accept}},
                Refresh::ActiveOnly, std::nullopt);
}

QCoro::Task<QString> DutyFeatureActions::excuseMissed(QString logId, QString reason)
{
    return call(m_ref, QStringLiteral("excuse_duty_roster_missed"),
                QJsonObject{{QStringLiteral("p_log_id"), logId}, {QStringLiteral("p_reason"), reason}}, Refresh::Nothing,
                std::nullopt);
}

QCoro::Task<QString> DutyFeatureActions::reportDone(QString logId, QString messageId)
{
    return call(m_ref, QStringLiteral("report_duty_done"),
                QJsonObject{{QStringLiteral("p_log_id"), logId}, {QStringLiteral("p_message_id"), messageId}},
                Refresh::Nothing, std::nullopt);
}

// The ref given to the factory is the one the actions copy into each call and later use to find
// the providers to mark.
const Provider<DutyFeatureActions> dutyRosterActionsProvider{
    QStringLiteral("dutyRosterActionsProvider"),
    [](Ref &ref) { return std::make_shared<DutyFeatureActions>(ref); }, ProviderLifetime::KeepAlive};

namespace {

// Looks the container up anew on each call, so a container that appears or goes away between two
// calls is noticed. Null tells the caller to use the bare backend.
std::shared_ptr<DutyFeatureActions> routedActions()
{
    ProviderContainer *container = PushService::container();
    return container ? container->read(dutyRosterActionsProvider) : nullptr;
}

BackendDutyRosterActions &bareActions()
{
    // A function-local static is made on first use and stays until the program exits, so a call
    // still waiting for its answer keeps a live object.
    static BackendDutyRosterActions backend;
    return backend;
}

} // namespace

QCoro::Task<QString> RoutedDutyRosterActions::reportDone(QString logId, QString messageId)
{
    // The shared pointer lives in the coroutine's frame, which keeps the actions object alive
    // across the co_await even if its container lets go of it.
    const std::shared_ptr<DutyFeatureActions> actions = routedActions();
    if (actions) {
        const QString code = co_await actions->reportDone(logId, messageId);
        co_return code;
    }
    const QString code = co_await bareActions().reportDone(logId, messageId);
    co_return code;
}

// The path is chosen once, before the first suspension; a container that appears while the answer
// is pending doesn't change it.
QCoro::Task<QString> RoutedDutyRosterActions::respondSwap(QString swapId, bool accept)
{
    const std::shared_ptr<DutyFeatureActions> actions = routedActions();
    if (actions) {
        const QString code = co_await actions->respondSwap(swapId, accept);
        co_return code;
    }
    const QString code = co_await bareActions().respondSwap(swapId, accept);
    co_return code;
}

QCoro::Task<QString> RoutedDutyRosterActions::reviewCompletion(QString logId, bool done, QString messageId)
{
    const std::shared_ptr<DutyFeatureActions> actions = routedActions();
    if (actions) {
        // The message id is a QString here, so this reaches the overload that turns an empty id
        // into null.
        const QString code = co_await actions->reviewCompletion(logId, done, messageId);
        co_return code;
    }
    const QString code = co_await bareActions().reviewCompletion(logId, done, messageId);
    co_return code;
}

} // namespace kv
