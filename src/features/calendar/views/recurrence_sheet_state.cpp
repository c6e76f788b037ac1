/*
 * Applies each choice made on the sheet to one working rule and turns that rule into the labels
 * and selections to show. start() sets the rule and its anchor, the pick and step methods change
 * it, and result() hands it back. The lists and texts are computed from the rule at each read, so
 * a method that edits it only has to emit changed() for the view to follow.
 */
#include "features/calendar/views/recurrence_sheet_state.h"

#include "widgets/app_calendar/date_pickers.h"
#include "utils/calendar_days.h"

#include <QPointer>

namespace kv {

QVariantList RecurrenceSheetState::frequencies() const
{
    QVariantList out;
    for (const QString &key : recurFreqKeys())
        out.append(QVariantMap{{QStringLiteral("key"), key},
                               {QStringLiteral("label"), recurFreqLabel(key)},
                               {QStringLiteral("selected"), key == m_choice.frequency()}});
    return out;
}

QVariantList RecurrenceSheetState::intervalChips() const
{
    QVariantList out;
    const QString unit = recurFreqUnit(m_choice.frequency());
    // The shortcuts depend on the frequency. If the interval was stepped to a number that is not
    // among them, no chip is selected and only intervalText() shows it.
    for (int n : intervalShortcuts(m_choice.frequency()))
        out.append(QVariantMap{{QStringLiteral("value"), n},
                               {QStringLiteral("label"), QStringLiteral("Mỗi %1 %2").arg(n).arg(unit)},
                               {QStringLiteral("selected"), n == m_choice.interval()}});
    return out;
}

QString RecurrenceSheetState::intervalText() const
{
    return QStringLiteral("Mỗi %1 %2").arg(m_choice.interval()).arg(recurFreqUnit(m_choice.frequency()));
}

QVariantList RecurrenceSheetState::presets() const
{
    QVariantList out;
    // This index is compared with positions in untilPresets(), so both must keep the same order;
    // an index outside the list selects nothing.
    const int selected = m_choice.presetIndex();
    const QList<UntilPreset> list = untilPresets(m_choice.anchor());
    for (int i = 0; i < list.size(); ++i)
        out.append(QVariantMap{{QStringLiteral("label"), list[i].label}, {QStringLiteral("selected"), i == selected}});
    return out;
}

void RecurrenceSheetState::start(const QVariant &rule, const QDateTime &anchor)
{
    start(rule.canConvert<EventRecurrence>() ? rule.value<EventRecurrence>() : EventRecurrence(), anchor);
}

void RecurrenceSheetState::start(const EventRecurrence &rule, const QDateTime &anchor)
{
    m_choice = RecurrenceChoice(rule, anchor);
    Q_EMIT changed();
}

void RecurrenceSheetState::pickFrequency(const QString &key)
{
    m_choice.pickFrequency(key);
    Q_EMIT changed();
}

void RecurrenceSheetState::pickInterval(int n)
{
    m_choice.setInterval(n);
    Q_EMIT changed();
}

void RecurrenceSheetState::lower()
{
    m_choice.lower();
    Q_EMIT changed();
}

void RecurrenceSheetState::raise()
{
    m_choice.raise();
    Q_EMIT changed();
}

void RecurrenceSheetState::setForever()
{
    // No end date is what forever() tests for.
    m_choice.setUntil(std::nullopt);
    Q_EMIT changed();
}

void RecurrenceSheetState::pickPreset(int index)
{
    // The list is made again from the same anchor as in presets(), so the index names the row the
    // view showed; one out of range is ignored without a signal.
    const QList<UntilPreset> list = untilPresets(m_choice.anchor());
    if (index < 0 || index >= list.size())
        return;
    m_choice.setUntil(list[index].date);
    Q_EMIT changed();
}

void RecurrenceSheetState::pickUntil(const QDateTime &day)
{
    if (!day.isValid())
        return;
    // Only the day counts: 15:30 on 5 March is stored as the start of 5 March.
    m_choice.setUntil(startOfDay(localDay(day)));
    Q_EMIT changed();
}

void RecurrenceSheetState::pickCustom(QQuickItem *context)
{
    // The answer comes through a callback, by which time the sheet may be gone; the guarded
    // pointer is then null and the day is dropped. Closing without a day leaves the rule as it
    // was.
    QPointer<RecurrenceSheetState> self(this);
    DatePickers::instance()->showAppDateSpinner(context, localDay(m_choice.customInitial()), QStringLiteral("Lặp đến ngày"),
                                                localDay(m_choice.anchor()), [self](std::optional<QDateTime> day) {
                                                    if (self && day)
                                                        self->pickUntil(*day);
                                                });
}

QVariant RecurrenceSheetState::result() const
{
    // Wrapped in the type start() looks for, so a result can be passed back in to reopen the sheet
    // on the same rule.
    return QVariant::fromValue(m_choice.value());
}

} // namespace kv
