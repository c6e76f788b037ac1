/*
 * Declares the QML-facing object behind the leave form. Properties are read-only views of the
 * stored input, except dayPart and reason, which QML may also write; the rest is changed through
 * the invokable methods. All properties share the changed() signal, so one edit refreshes derived
 * values such as hint and canSubmit with it. Sending needs a container, which componentComplete()
 * or attach() supplies, and ends in toast() and, on success, submitted().
 */
#pragma once

// The leave form's state: the type, the dates or the times of day, the day part, the approver, the
// reason and the handover person; what is missing; and the request it sends.

#include "features/leave/form/leave_form_range.h"
#include "models/profile.h"
#include "state/provider.h"

#include <QObject>
#include <QQmlParserStatus>
#include <QQuickItem>
#include <QVariantMap>
#include <QtQml/qqml.h>

#include <QCoro/QCoroTask>

#include <optional>

namespace kv {

// Takes part in QML's component set-up through QQmlParserStatus, so it looks for its container
// only when the component is complete.
class LeaveFormState : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QString type READ type NOTIFY changed)
    Q_PROPERTY(QString typeLabel READ typeLabel NOTIFY changed)
    Q_PROPERTY(QString typeIcon READ typeIcon NOTIFY changed)
    Q_PROPERTY(bool hourly READ hourly NOTIFY changed)
    Q_PROPERTY(QString startDateText READ startDateText NOTIFY changed)
    Q_PROPERTY(QString endDateText READ endDateText NOTIFY changed)
    Q_PROPERTY(QString startTimeText READ startTimeText NOTIFY changed)
    Q_PROPERTY(QString endTimeText READ endTimeText NOTIFY changed)
    Q_PROPERTY(int dayPart READ dayPart WRITE setDayPart NOTIFY changed)
    Q_PROPERTY(bool singleDay READ singleDay NOTIFY changed)
    Q_PROPERTY(bool dateInvalid READ dateInvalid NOTIFY changed)
    Q_PROPERTY(bool timeInvalid READ timeInvalid NOTIFY changed)
    Q_PROPERTY(QString approverName READ approverName NOTIFY changed)
    Q_PROPERTY(QString approverId READ approverId NOTIFY changed)
    Q_PROPERTY(QString handoverName READ handoverName NOTIFY changed)
    Q_PROPERTY(QString handoverId READ handoverId NOTIFY changed)
    Q_PROPERTY(QString reason READ reason WRITE setReason NOTIFY changed)
    Q_PROPERTY(bool canSubmit READ canSubmit NOTIFY changed)
    Q_PROPERTY(QString hint READ hint NOTIFY changed)
    Q_PROPERTY(bool submitting READ submitting NOTIFY changed)

public:
    // The values are cast to and from LeaveDayPart, so both enums must keep the same order.
    enum DayPart { Full, Morning, Afternoon };
    Q_ENUM(DayPart)

    explicit LeaveFormState(QObject *parent = nullptr);
    void classBegin() override {}
    void componentComplete() override;
    // Lets code hand over a container directly; if that happens before componentComplete(), this
    // one stays.
    void attach(ProviderContainer *container);

    QString type() const { return m_in.type; }
    QString typeLabel() const;
    QString typeIcon() const;
    bool hourly() const;
    QString startDateText() const;
    QString endDateText() const;
    QString startTimeText() const { return m_in.startTime.toString(QStringLiteral("HH:mm")); }
    QString endTimeText() const { return m_in.endTime.toString(QStringLiteral("HH:mm")); }
    int dayPart() const { return int(m_in.dayPart); }
    void setDayPart(int part);
    // This and the two checks below are worked out from m_in on each read, so there is no stored
    // result to keep in step.
    bool singleDay() const { return leaveIsSingleDay(m_in); }
    bool dateInvalid() const { return leaveDateInvalid(m_in); }
    bool timeInvalid() const { return leaveTimeInvalid(m_in); }
    QString approverName() const { return m_approver ? m_approver->displayName() : QString(); }
    // Empty when nobody is chosen; submit() tests m_approver before it uses this.
    QString approverId() const { return m_approver ? m_approver->id().value_or(QString()) : QString(); }
    QString handoverName() const { return m_handover ? m_handover->displayName() : QString(); }
    QString handoverId() const { return m_handover ? m_handover->id().value_or(QString()) : QString(); }
    QString reason() const { return m_reason; }
    void setReason(const QString &reason);
    bool canSubmit() const;
    // Sees the form input and whether an approver is chosen; m_reason is not passed, so a missing
    // reason plays no part in it.
    QString hint() const { return leaveMissingHint(m_in, m_approver.has_value()); }
    bool submitting() const { return m_submitting; }
    // A reference to the live input, not a snapshot: later edits show through it.
    const LeaveFormInput &input() const { return m_in; }

    // An empty code or the current one is ignored without a signal.
    Q_INVOKABLE void setType(const QString &code);
    // A picked start moves a missing or earlier end to it; a picked end is taken as it is.
    Q_INVOKABLE void setStartDate(const QDateTime &day);
    Q_INVOKABLE void setEndDate(const QDateTime &day);
    // Returns before a date is chosen; the choice arrives later through setStartDate().
    Q_INVOKABLE void pickStartDate(QQuickItem *context);
    Q_INVOKABLE void pickEndDate(QQuickItem *context);
    // Hour and minute are clamped to 0-23 and 0-59.
    Q_INVOKABLE void setStartTime(int hour, int minute);
    Q_INVOKABLE void setEndTime(int hour, int minute);
    // Where the time picker opens: {hour, minute}.
    Q_INVOKABLE QVariantMap startTimeValue() const;
    // May differ from endTimeText, since it is a suggestion computed from the input.
    Q_INVOKABLE QVariantMap endTimePickerValue() const;
    // A person from the approver or handover sheet: {id, displayName, avatarUrl, role}.
    Q_INVOKABLE void setApprover(const QVariantMap &person);
    Q_INVOKABLE void setHandover(const QVariantMap &person);
    // The way to remove the person, because setHandover() ignores a map without an id.
    Q_INVOKABLE void clearHandover();
    Q_INVOKABLE void submit();

Q_SIGNALS:
    // The notify signal of every property; a new setter must emit it or the page keeps showing old
    // values.
    void changed();
    // A message for the toast: refusals and failures in the error look.
    void toast(const QString &message, bool failed);
    // Sent: the page leaves.
    void submitted();

private:
    QCoro::Task<> runSubmit(QString approverId, LeaveSpanDays span, std::optional<QString> handover, QString reason,
                            QString type);

    // Not owned, and null until attached; it has to outlive its use in runSubmit().
    ProviderContainer *m_container = nullptr;
    // Type, dates, times and day part together, in the form the range helpers take.
    LeaveFormInput m_in;
    // Set only from a map with an id, so a value here can be sent.
    std::optional<MiniProfile> m_approver;
    // Optional for the request: submit() sends no handover id when it is unset.
    std::optional<MiniProfile> m_handover;
    QString m_reason;
    // True from the start of runSubmit() until its answer arrives.
    bool m_submitting = false;
};

} // namespace kv
