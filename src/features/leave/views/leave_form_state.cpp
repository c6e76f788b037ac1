/*
 * Collects the leave form's input and sends it as one request. Setters and date picker callbacks
 * store values in m_in, m_approver, m_handover and m_reason and emit changed(), which makes the
 * page read its properties again. The rules on dates and times sit in the leave_form_range
 * helpers, which work on m_in. submit() checks the input, takes copies and passes them to
 * runSubmit(), which awaits the write and reports by toast.
 */
#include "features/leave/views/leave_form_state.h"

#include "features/leave/actions/leave_feature_actions.h"
#include "features/leave/pickers/leave_type_icons.h"
#include "utils/calendar_days.h"
#include "views/provider_watch.h"
#include "widgets/app_calendar/date_pickers.h"

#include <QPointer>
#include <QQmlEngine>

namespace kv {

namespace {

const QString kDay = QStringLiteral("dd/MM/yyyy");

// A map without an id gives no person, so a chosen approver or handover always has one. An empty
// avatarUrl or role becomes "not set" rather than an empty string.
std::optional<MiniProfile> personOf(const QVariantMap &m)
{
    const QString id = m.value(QStringLiteral("id")).toString();
    if (id.isEmpty())
        return std::nullopt;
    const QString avatar = m.value(QStringLiteral("avatarUrl")).toString();
    const QString role = m.value(QStringLiteral("role")).toString();
    return MiniProfile(id, m.value(QStringLiteral("displayName")).toString(),
                       avatar.isEmpty() ? std::nullopt : std::optional<QString>(avatar),
                       role.isEmpty() ? std::nullopt : std::optional<QString>(role));
}

} // namespace

LeaveFormState::LeaveFormState(QObject *parent) : QObject(parent) {}

void LeaveFormState::componentComplete()
{
    ProviderScope *scope = ProviderWatch::scopeOf(qmlEngine(this));
    attach(scope ? &scope->container() : nullptr);
}

void LeaveFormState::attach(ProviderContainer *container)
{
    // The first container given is kept; later calls change nothing.
    if (!m_container)
        m_container = container;
}

QString LeaveFormState::typeLabel() const
{
    return LeaveType::label(m_in.type);
}

QString LeaveFormState::typeIcon() const
{
    return leaveTypeIcon(m_in.type);
}

bool LeaveFormState::hourly() const
{
    return LeaveType::isHourly(m_in.type);
}

QString LeaveFormState::startDateText() const
{
    return m_in.startDate ? m_in.startDate->toString(kDay) : QString();
}

QString LeaveFormState::endDateText() const
{
    return m_in.endDate ? m_in.endDate->toString(kDay) : QString();
}

void LeaveFormState::setDayPart(int part)
{
    // The range test makes the cast below valid: with Full, Morning and Afternoon as 0 to 2, a
    // part of 3 or -1 is ignored.
    if (part < Full || part > Afternoon || part == int(m_in.dayPart))
        return;
    m_in.dayPart = LeaveDayPart(part);
    Q_EMIT changed();
}

void LeaveFormState::setReason(const QString &reason)
{
    if (reason == m_reason)
        return;
    // Kept exactly as typed; canSubmit() and submit() trim their own copies, so the text field is
    // not changed under the user.
    m_reason = reason;
    Q_EMIT changed();
}

bool LeaveFormState::canSubmit() const
{
    // Blanks alone do not count as a reason.
    return !m_submitting && m_in.startDate && m_approver && !m_reason.trimmed().isEmpty() && !timeInvalid() && !dateInvalid();
}

void LeaveFormState::setType(const QString &code)
{
    if (code.isEmpty() || code == m_in.type)
        return;
    // Only the code changes; dates, times and day part already entered stay when the user switches
    // type.
    m_in.type = code;
    Q_EMIT changed();
}

void LeaveFormState::setStartDate(const QDateTime &day)
{
    if (!day.isValid())
        return;
    const QDate d = localDay(day);
    m_in.startDate = d;
    // With an end on the 12th, picking a start on the 15th moves the end to the 15th, while
    // picking the 8th leaves it on the 12th.
    if (!m_in.endDate || *m_in.endDate < d)
        m_in.endDate = d;
    Q_EMIT changed();
}

void LeaveFormState::setEndDate(const QDateTime &day)
{
    if (!day.isValid())
        return;
    // An end before the start is stored all the same and left to leaveDateInvalid().
    m_in.endDate = localDay(day);
    Q_EMIT changed();
}

void LeaveFormState::pickStartDate(QQuickItem *context)
{
    QPointer<LeaveFormState> self(this);
    const std::optional<QDateTime> current = m_in.startDate ? std::optional<QDateTime>(startOfDay(*m_in.startDate)) : std::nullopt;
    DatePickers::instance()->showRuvaDatePicker(context, current, [self](DatePickResult r) {
        // A result without a date leaves the form as it was; self covers a form destroyed while
        // the picker is open.
        if (self && r.date)
            self->setStartDate(*r.date);
    });
}

void LeaveFormState::pickEndDate(QQuickItem *context)
{
    QPointer<LeaveFormState> self(this);
    // Without an end yet, the picker opens on the start date.
    const std::optional<QDate> initial = m_in.endDate ? m_in.endDate : m_in.startDate;
    const std::optional<QDateTime> current = initial ? std::optional<QDateTime>(startOfDay(*initial)) : std::nullopt;
    DatePickers::instance()->showRuvaDatePicker(context, current, [self](DatePickResult r) {
        if (self && r.date)
            self->setEndDate(*r.date);
    });
}

void LeaveFormState::setStartTime(int hour, int minute)
{
    // Out-of-range parts are clamped, so the QTime is valid: 25:70 becomes 23:59 and -1:30 becomes
    // 00:30.
    m_in.startTime = QTime(qBound(0, hour, 23), qBound(0, minute, 59));
    Q_EMIT changed();
}

void LeaveFormState::setEndTime(int hour, int minute)
{
    m_in.endTime = QTime(qBound(0, hour, 23), qBound(0, minute, 59));
    Q_EMIT changed();
}

QVariantMap LeaveFormState::startTimeValue() const
{
    return {{QStringLiteral("hour"), m_in.startTime.hour()}, {QStringLiteral("minute"), m_in.startTime.minute()}};
}

QVariantMap LeaveFormState::endTimePickerValue() const
{
    // The suggestion is only where the picker opens; m_in.endTime changes when setEndTime() is
    // called.
    const QTime t = leaveEndTimeSuggestion(m_in);
    return {{QStringLiteral("hour"), t.hour()}, {QStringLiteral("minute"), t.minute()}};
}

void LeaveFormState::setApprover(const QVariantMap &person)
{
    // A map without an id is ignored and the earlier choice stays.
    if (std::optional<MiniProfile> p = personOf(person)) {
        m_approver = std::move(p);
        Q_EMIT changed();
    }
}

void LeaveFormState::setHandover(const QVariantMap &person)
{
    if (std::optional<MiniProfile> p = personOf(person)) {
        m_handover = std::move(p);
        Q_EMIT changed();
    }
}

void LeaveFormState::clearHandover()
{
    m_handover.reset();
    Q_EMIT changed();
}

// Checks run in order and stop at the first failure, so a form lacking both approver and reason
// asks for the approver only. Unlike canSubmit(), it tells the user what is wrong.
void LeaveFormState::submit()
{
    if (m_submitting)
        return;
    const QString reason = m_reason.trimmed();
    if (!m_approver) {
        Q_EMIT toast(QStringLiteral("Vui lòng chọn người duyệt."), true);
        return;
    }
    if (reason.isEmpty()) {
        Q_EMIT toast(QStringLiteral("Vui lòng nhập lý do."), true);
        return;
    }
    // An empty result means the dates or times give no usable span; otherwise it carries the
    // start, end and total days to send.
    const std::optional<LeaveSpanDays> span = computeLeaveRange(m_in);
    if (!span) {
        Q_EMIT toast(QStringLiteral("Vui lòng chọn thời gian hợp lệ."), true);
        return;
    }
    if (!m_container)
        return;
    const std::optional<QString> handover = m_handover ? m_handover->id() : std::nullopt;
    runSubmit(approverId(), *span, handover, reason, m_in.type);
}

// Everything to send comes in by value, so edits made in the form during the write do not alter
// the request.
QCoro::Task<> LeaveFormState::runSubmit(QString approverId, LeaveSpanDays span, std::optional<QString> handover, QString reason,
                                        QString type)
{
    QPointer<LeaveFormState> self(this);
    // Turned on before the await, which makes submit() return early and canSubmit false until the
    // answer is in.
    m_submitting = true;
    Q_EMIT changed();
    std::shared_ptr<LeaveFeatureActions> actions = m_container->read(leaveActionsProvider);
    const CreateLeaveResult result =
        co_await actions->createLeave(approverId, span.start, span.end, handover, reason, span.totalDays, type);
    // The form may be gone by now; members and signals are used only after this check.
    if (!self)
        co_return;
    m_submitting = false;
    Q_EMIT changed();
    if (result.code == QLatin1String("ok")) {
        Q_EMIT toast(QStringLiteral("Đã gửi đơn xin phép."), false);
        // Emitted last, as the page leaves on it.
        Q_EMIT submitted();
    } else {
        // The input is left in place after a failure, so the user can submit again.
        Q_EMIT toast(leaveErrorText(result.code), true);
    }
}

} // namespace kv
