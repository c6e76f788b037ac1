/*
 * Keeps the working start day and reminder time of a sheet as one DutyCadence. start() loads it,
 * and each setter builds a new value from the changed part and the kept other part, then emits
 * changed() so the bound texts are read again. Input that is not a valid day or time is dropped
 * without a signal.
 */
#include "features/duty/views/duty_cadence_sheet_state.h"

#include "utils/calendar_days.h"
#include "utils/clock.h"
#include "widgets/app_calendar/date_pickers.h"

#include <QPointer>

namespace kv {

void DutyCadenceSheetState::start(const QVariant &cadence)
{
    start(cadence.canConvert<DutyCadence>() ? cadence.value<DutyCadence>()
                                            : DutyCadence(startOfDay(localDay(clock().now())), QTime(8, 0)));
}

void DutyCadenceSheetState::start(const DutyCadence &cadence)
{
    m_value = cadence;
    Q_EMIT changed();
}

void DutyCadenceSheetState::setStartDate(const QDateTime &day)
{
    if (!day.isValid())
        return;
    m_value = DutyCadence(startOfDay(localDay(day)), m_value.notifyTime());
    Q_EMIT changed();
}

void DutyCadenceSheetState::setNotifyTime(int hour, int minute)
{
    // QTime(24, 0) and QTime(8, 60) are both invalid, so the old time stays.
    const QTime t(hour, minute);
    if (!t.isValid())
        return;
    m_value = DutyCadence(m_value.startDate(), t);
    Q_EMIT changed();
}

void DutyCadenceSheetState::pickStartDate(QQuickItem *context)
{
    // The spinner may answer after the sheet is destroyed; the guarded pointer is null by then.
    QPointer<DutyCadenceSheetState> self(this);
    DatePickers::instance()->showAppDateSpinner(context, localDay(m_value.startDate()),
                                                QStringLiteral("Ngày bắt đầu áp dụng"), std::nullopt,
                                                [self](std::optional<QDateTime> day) {
                                                    if (self && day)
                                                        self->setStartDate(*day);
                                                });
}

} // namespace kv
