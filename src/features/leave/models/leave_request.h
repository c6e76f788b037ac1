#pragma once

#include "feature/leave_actions.h"
#include "models/profile.h"
#include "utils/result.h"

#include <QDateTime>
#include <QJsonObject>
#include <QMetaType>
#include <QString>

#include <optional>

namespace kv {

namespace LeaveStatus {
inline const QString kPending = QStringLiteral("pending");
inline const QString kApproved = QStringLiteral("approved");
inline const QString kRejected = QStringLiteral("rejected");
inline const QString kCancelled = QStringLiteral("cancelled");
// "Chờ duyệt", "Đã duyệt", "Bị từ chối", "Đã huỷ"; any other code is shown as itself.
QString label(const QString &code);
} // namespace LeaveStatus

// The chat cards the backend posts for a leave request, and the metadata keys they carry.
namespace LeaveCard {
inline const QString kRequestKind = QStringLiteral("leave_request");
inline const QString kHandoverKind = QStringLiteral("leave_handover");
inline const QString kRequestId = QStringLiteral("request_id");
inline const QString kType = QStringLiteral("type");
inline const QString kTypeLabel = QStringLiteral("type_label");
inline const QString kStartAt = QStringLiteral("start_at");
inline const QString kEndAt = QStringLiteral("end_at");
inline const QString kTotalDays = QStringLiteral("total_days");
inline const QString kReasonPreview = QStringLiteral("reason_preview");
inline const QString kRequesterName = QStringLiteral("requester_name");
inline const QString kApproverId = QStringLiteral("approver_id");
inline const QString kStatus = QStringLiteral("status");
inline const QString kNote = QStringLiteral("note");
inline const QString kDecidedAt = QStringLiteral("decided_at");
} // namespace LeaveCard

// The range a request covers as the lists show it: "08:30–10:00 05/03" for an hourly type on one day,
// "08:30 05/03 – 10:00 06/03" across days, "05/03 – 07/03 (3 ngày)" or "05/03 (0.5 ngày)" otherwise.
QString leaveRangeText(const QDateTime &start, const QDateTime &end, bool hourly, double totalDays);

// One row of `leave_requests` with its requester, approver and handover person embedded. Immutable.
class LeaveRequest
{
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString requesterId READ requesterId CONSTANT)
    Q_PROPERTY(QString type READ type CONSTANT)
    Q_PROPERTY(QDateTime startAt READ startAt CONSTANT)
    Q_PROPERTY(QDateTime endAt READ endAt CONSTANT)
    Q_PROPERTY(double totalDays READ totalDays CONSTANT)
    Q_PROPERTY(QString reason READ reason CONSTANT)
    Q_PROPERTY(QString approverId READ approverId CONSTANT)
    Q_PROPERTY(QString status READ status CONSTANT)
    Q_PROPERTY(QString decisionNote READ decisionNoteText CONSTANT)
    Q_PROPERTY(bool isPending READ isPending CONSTANT)
    Q_PROPERTY(bool isApproved READ isApproved CONSTANT)
    Q_PROPERTY(bool isFinal READ isFinal CONSTANT)
    Q_PROPERTY(bool isHourly READ isHourly CONSTANT)
    Q_PROPERTY(QString typeLabel READ typeLabel CONSTANT)
    Q_PROPERTY(QString statusLabel READ statusLabel CONSTANT)
    Q_PROPERTY(QString rangeText READ rangeText CONSTANT)

public:
    LeaveRequest() = default;

    // Fails when id, requester_id or approver_id is not text, when start_at or end_at does not parse,
    // when total_days is neither a number nor null, or when a text column holds another kind of value.
    static Result<LeaveRequest> fromJson(const QJsonObject &row);

    const QString &id() const { return m_id; }
    const QString &requesterId() const { return m_requesterId; }
    const QString &type() const { return m_type; }
    const QDateTime &startAt() const { return m_start; }
    const QDateTime &endAt() const { return m_end; }
    double totalDays() const { return m_totalDays; }
    const QString &reason() const { return m_reason; }
    const QString &approverId() const { return m_approverId; }
    const QString &status() const { return m_status; }
    const std::optional<QString> &decisionNote() const { return m_decisionNote; }
    const std::optional<MiniProfile> &requester() const { return m_requester; }
    const std::optional<MiniProfile> &approver() const { return m_approver; }
    const std::optional<MiniProfile> &handover() const { return m_handover; }

    bool isPending() const { return m_status == LeaveStatus::kPending; }
    bool isApproved() const { return m_status == LeaveStatus::kApproved; }
    bool isFinal() const { return m_status == LeaveStatus::kRejected || m_status == LeaveStatus::kCancelled; }
    bool isHourly() const { return LeaveType::isHourly(m_type); }
    QString typeLabel() const { return LeaveType::label(m_type); }
    QString statusLabel() const { return LeaveStatus::label(m_status); }
    QString rangeText() const { return leaveRangeText(m_start, m_end, isHourly(), m_totalDays); }

private:
    QString decisionNoteText() const { return m_decisionNote.value_or(QString()); }

    QString m_id;
    QString m_requesterId;
    QString m_type = QStringLiteral("other");
    QDateTime m_start;
    QDateTime m_end;
    double m_totalDays = 0;
    QString m_reason;
    QString m_approverId;
    QString m_status = LeaveStatus::kPending;
    std::optional<QString> m_decisionNote;
    std::optional<MiniProfile> m_requester;
    std::optional<MiniProfile> m_approver;
    std::optional<MiniProfile> m_handover;
};

// Every row of a list; the first row that fails fails the list.
Result<QList<LeaveRequest>> readLeaveRequests(const QJsonValue &rows);

} // namespace kv

Q_DECLARE_METATYPE(kv::LeaveRequest)
