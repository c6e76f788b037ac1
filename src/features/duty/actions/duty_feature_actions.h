#pragma once

#include "feature/duty_roster_actions.h"
#include "state/provider.h"

#include <QDateTime>
#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QPair>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace kv {

// A code with the id the answer named (`roster_id` of a new roster, `swap_id` of a swap request).
struct DutyCodeAndId
{
    QString code;
    std::optional<QString> id;
};

// The fields a roster is written with.
struct DutyRosterWrite
{
    QString title;
    std::optional<QString> description;
    std::optional<QString> location;
    QDateTime startDate;
    QString notifyTime; // HH:mm
    QMap<int, QString> weekdayAssignees;
};

// The parameters of create_duty_roster in the procedure's order: p_title, p_assignments (one
// {weekday, assignee_id} per entry, in weekday order), p_start_date (the local day, yyyy-MM-dd),
// p_notify_time (HH:mm:00), p_description, p_location (null when none).
QList<QPair<QString, QJsonValue>> dutyRosterWriteParams(const DutyRosterWrite &fields);
// The answer read into a code and the text under `key`; none for any other value or no object.
DutyCodeAndId readDutyAnswer(const QJsonValue &answer, const QString &key);

// Every duty roster write, one procedure call each; every outcome a code ("error" for any failure,
// never a throw). After "ok" a roster write reloads the active roster and, with a known id, that
// roster's detail and overrides; a swap answer reloads the active roster alone; the other writes
// reload nothing. Invalidation only marks the providers.
class DutyFeatureActions : public DutyRosterActions
{
public:
    explicit DutyFeatureActions(Ref ref) : m_ref(std::move(ref)) {}

    QCoro::Task<DutyCodeAndId> createRoster(DutyRosterWrite fields);
    QCoro::Task<QString> updateRoster(QString rosterId, DutyRosterWrite fields);
    QCoro::Task<QString> cancelRoster(QString rosterId);
    QCoro::Task<QString> managerRestoreShift(QString rosterId, QDateTime dutyDate);
    QCoro::Task<QString> managerCancelRange(QString rosterId, QDateTime fromDate, QDateTime toDate, QString reason);
    QCoro::Task<QString> reviewCompletion(QString logId, bool done, std::optional<QString> messageId);
    QCoro::Task<DutyCodeAndId> requestSwap(QString rosterId, QDateTime fromDate, QString toUser, QDateTime toDate);
    QCoro::Task<QString> excuseMissed(QString logId, QString reason);

    QCoro::Task<QString> reportDone(QString logId, QString messageId) override;
    QCoro::Task<QString> respondSwap(QString swapId, bool accept) override;
    QCoro::Task<QString> reviewCompletion(QString logId, bool done, QString messageId) override;

private:
    Ref m_ref;
};

// One per container, kept for its life.
extern const Provider<DutyFeatureActions> dutyRosterActionsProvider;

// The duty writes chat cards reach through the core's seam: those of the routed app's container, or the
// bare procedure calls while no container exists.
class RoutedDutyRosterActions : public DutyRosterActions
{
public:
    QCoro::Task<QString> reportDone(QString logId, QString messageId) override;
    QCoro::Task<QString> respondSwap(QString swapId, bool accept) override;
    QCoro::Task<QString> reviewCompletion(QString logId, bool done, QString messageId) override;
};

} // namespace kv
