#pragma once

#include "feature/leave_actions.h"
#include "state/provider.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QPair>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace kv {

// What createLeave answers: the code and, when the answer named one, the new request's id.
struct CreateLeaveResult
{
    QString code;
    std::optional<QString> id;
};

// The parameters of create_leave_request in the procedure's order: p_type, p_start, p_end, p_reason,
// p_approver_id, p_total_days, p_handover_to, p_attachment_url (instants in UTC with milliseconds; no
// handover and the attachment null).
QList<QPair<QString, QJsonValue>> createLeaveParams(const QString &approverId, const QDateTime &start, const QDateTime &end,
                              const std::optional<QString> &handoverTo, const QString &reason, double totalDays,
                              const QString &type);
// The answer of create_leave_request read into a result: the code by the shared rule; the id is the
// answer's `request_id`; a `request_id` that is neither text nor null makes the code "error".
CreateLeaveResult readCreateLeaveAnswer(const QJsonValue &answer);

// The leave writes, each one procedure call answering a code ("error" for any failure; never throws).
// After "ok" the request list and the approvals badge (and the request's detail when its id is known)
// read again; the invalidation only marks them.
class LeaveFeatureActions : public LeaveActions
{
public:
    explicit LeaveFeatureActions(Ref ref) : m_ref(std::move(ref)) {}

    QCoro::Task<CreateLeaveResult> createLeave(QString approverId, QDateTime start, QDateTime end,
                                               std::optional<QString> handoverTo, QString reason, double totalDays,
                                               QString type);
    // `messageId` is the chat card's message (none from the detail page).
    QCoro::Task<QString> decideLeave(QString requestId, bool approve, std::optional<QString> note,
                                     std::optional<QString> messageId);
    QCoro::Task<QString> decideLeave(QString requestId, bool approve, std::optional<QString> note,
                                     QString messageId) override;
    QCoro::Task<QString> cancelLeave(QString requestId);

private:
    Ref m_ref;
};

// Invalidates the request list and the badge, and the request's detail when given.
void refreshLeaves(Ref &ref, const std::optional<QString> &requestId);

// One per container, kept for its life.
extern const Provider<LeaveFeatureActions> leaveActionsProvider;

// The leave writes chat cards reach through the core's seam: those of the routed app's container, or
// the bare procedure call while no container exists.
class RoutedLeaveActions : public LeaveActions
{
public:
    QCoro::Task<QString> decideLeave(QString requestId, bool approve, std::optional<QString> note,
                                     QString messageId) override;
};

} // namespace kv
