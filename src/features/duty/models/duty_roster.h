#pragma once

#include "feature/duty_roster_actions.h"
#include "models/profile.h"
#include "utils/result.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QMap>
#include <QMetaType>
#include <QString>
#include <QStringList>

#include <optional>

namespace kv {

// Status codes of a day's log.
namespace DutyLogStatus {
inline const QString kPending = QStringLiteral("pending");
inline const QString kDoneReported = QStringLiteral("done_reported");
inline const QString kConfirmedDone = QStringLiteral("confirmed_done");
inline const QString kConfirmedMissed = QStringLiteral("confirmed_missed");
} // namespace DutyLogStatus

// The chat cards the backend posts for duty rosters, and the metadata keys they carry.
namespace DutyCard {
inline const QString kAssigned = QStringLiteral("duty_roster_assigned");
inline const QString kReview = QStringLiteral("duty_roster_review");
inline const QString kResult = QStringLiteral("duty_roster_result");
inline const QString kSwapRequest = QStringLiteral("duty_swap_request");
inline const QString kSwapResult = QStringLiteral("duty_swap_result");
inline const QString kManagerCancelNotice = QStringLiteral("duty_manager_cancel_notice");
inline const QString kAdded = QStringLiteral("duty_roster_added");
inline const QString kUpdated = QStringLiteral("duty_roster_updated");
inline const QString kCancelled = QStringLiteral("duty_roster_cancelled");

inline const QString kKind = QStringLiteral("kind");
inline const QString kRosterId = QStringLiteral("roster_id");
inline const QString kLogId = QStringLiteral("log_id");
inline const QString kRosterTitle = QStringLiteral("roster_title");
inline const QString kDutyDate = QStringLiteral("duty_date");
inline const QString kStatus = QStringLiteral("status");
inline const QString kAssigneeName = QStringLiteral("assignee_name");
inline const QString kSwapId = QStringLiteral("swap_id");
inline const QString kFromUserName = QStringLiteral("from_user_name");
inline const QString kFromDate = QStringLiteral("from_date");
inline const QString kToDate = QStringLiteral("to_date");
inline const QString kReason = QStringLiteral("reason");
inline const QString kRestored = QStringLiteral("restored");
inline const QString kReportedAt = QStringLiteral("reported_at");
// What a card shows for an empty or missing roster title.
inline const QString kDefaultTitle = QStringLiteral("Trực nhật");
} // namespace DutyCard

// Calendar day (local midnight) → the user on duty that day; none cancels the day.
using DutyOverrides = QHash<QDate, std::optional<QString>>;

// One row of `duty_rosters` with its creator and weekday assignments embedded. Immutable.
class DutyRoster
{
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString description READ descriptionText CONSTANT)
    Q_PROPERTY(QString location READ locationText CONSTANT)
    Q_PROPERTY(QString createdBy READ createdBy CONSTANT)
    Q_PROPERTY(QDateTime startDate READ startDate CONSTANT)
    Q_PROPERTY(QString notifyTime READ notifyTime CONSTANT)
    Q_PROPERTY(QString status READ status CONSTANT)
    Q_PROPERTY(bool isActive READ isActive CONSTANT)
    Q_PROPERTY(QStringList memberIds READ memberIds CONSTANT)

public:
    DutyRoster() = default;

    // Fails without text `id` or `created_by`, or when `start_date` does not parse.
    static Result<DutyRoster> fromJson(const QJsonObject &row);

    const QString &id() const { return m_id; }
    const QString &title() const { return m_title; }
    const std::optional<QString> &description() const { return m_description; }
    const std::optional<QString> &location() const { return m_location; }
    const QString &createdBy() const { return m_createdBy; }
    // Weekday (1 Monday … 7 Sunday) → user id, in weekday order.
    const QMap<int, QString> &weekdayAssignees() const { return m_weekdayAssignees; }
    const QDateTime &startDate() const { return m_startDate; }
    // "HH:mm".
    const QString &notifyTime() const { return m_notifyTime; }
    const QString &status() const { return m_status; }
    const std::optional<MiniProfile> &creator() const { return m_creator; }

    bool isActive() const { return m_status == QLatin1String("active"); }
    // The rotation's person of the day: none on Sundays, before the start day and on a weekday without one.
    std::optional<QString> assigneeForDate(const QDateTime &date) const;
    // The person after overrides: an overridden day (even a Sunday) answers its override, none when cancelled.
    std::optional<QString> resolveAssignee(const QDateTime &date, const DutyOverrides &overrides) const;
    // Distinct people of the rotation in the order of their first weekday.
    QStringList memberIds() const;

private:
    QString descriptionText() const { return m_description.value_or(QString()); }
    QString locationText() const { return m_location.value_or(QString()); }

    QString m_id;
    QString m_title;
    std::optional<QString> m_description;
    std::optional<QString> m_location;
    QString m_createdBy;
    QMap<int, QString> m_weekdayAssignees;
    QDateTime m_startDate;
    QString m_notifyTime = QStringLiteral("08:00");
    QString m_status = QStringLiteral("active");
    std::optional<MiniProfile> m_creator;
};

// One day of a roster, from `duty_roster_logs`. Immutable.
class DutyRosterLog
{
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QDateTime dutyDate READ dutyDate CONSTANT)
    Q_PROPERTY(QString assigneeId READ assigneeId CONSTANT)
    Q_PROPERTY(QString status READ status CONSTANT)
    Q_PROPERTY(bool excused READ excused CONSTANT)

public:
    DutyRosterLog() = default;
    DutyRosterLog(QString id, QDateTime dutyDate, QString assigneeId, QString status, bool excused = false,
                  std::optional<MiniProfile> assignee = std::nullopt);

    // Fails without text `id`, `roster_id` or `assignee_id`, when `duty_date` does not parse, or when
    // `status`, `review_note` or `excuse_reason` holds something other than text or null.
    static Result<DutyRosterLog> fromJson(const QJsonObject &row);

    const QString &id() const { return m_id; }
    const QDateTime &dutyDate() const { return m_dutyDate; }
    const QString &assigneeId() const { return m_assigneeId; }
    const QString &status() const { return m_status; }
    bool excused() const { return m_excused; }
    const std::optional<MiniProfile> &assignee() const { return m_assignee; }

private:
    QString m_id;
    QDateTime m_dutyDate;
    QString m_assigneeId;
    QString m_status = DutyLogStatus::kPending;
    bool m_excused = false;
    std::optional<MiniProfile> m_assignee;
};

// Every row of a list; the first row that fails fails the list.
Result<QList<DutyRosterLog>> readDutyRosterLogs(const QJsonValue &rows);

} // namespace kv

Q_DECLARE_METATYPE(kv::DutyRoster)
Q_DECLARE_METATYPE(kv::DutyRosterLog)
