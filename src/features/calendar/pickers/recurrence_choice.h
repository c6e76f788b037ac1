#pragma once

// The recurrence picker's working copy: frequency, interval and last day, the shortcuts it offers and
// the rule it stands for. No views: the sheet state binds it to QML.

#include "features/calendar/models/calendar_event.h"

#include <QDate>
#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>

namespace kv {

// One shortcut for the last day: its label and the day (local midnight).
struct UntilPreset
{
    QString label;
    QDateTime date;
};

// `date` n calendar months later at 00:00, on the same day or the month's last when shorter.
QDateTime addMonthsClamped(const QDate &date, int n);
// "3 tháng", "6 tháng", "1 năm" counted from the anchor's day, and "Hết năm <year>" (31 December).
QList<UntilPreset> untilPresets(const QDateTime &anchor);
// Same year, month and day, times ignored.
bool sameDay(const QDateTime &a, const QDateTime &b);
// "Không lặp lại", "Hằng ngày", "Hằng tuần", "Hằng tháng", "Hằng năm".
QString recurFreqLabel(const QString &frequency);
// The interval chips of a frequency: daily 1, 2, 3, 7; weekly 1–4; monthly 1, 2, 3, 6; yearly 1, 2.
QList<int> intervalShortcuts(const QString &frequency);
// The five frequency keys in the picker's order.
QStringList recurFreqKeys();

class RecurrenceChoice
{
public:
    static constexpr int kMaxInterval = 99;

    RecurrenceChoice() = default;
    // An interval below 1 opens as 1; one above 99 opens unchanged (only lowering acts on it).
    RecurrenceChoice(const EventRecurrence &initial, const QDateTime &anchor);

    const QString &frequency() const { return m_freq; }
    int interval() const { return m_interval; }
    const std::optional<QDateTime> &until() const { return m_until; }
    const QDateTime &anchor() const { return m_anchor; }
    bool repeating() const { return m_freq != QLatin1String("none"); }
    // "none" drops the interval and the last day.
    EventRecurrence value() const;

    // "none" also resets the interval to 1 and drops the last day; the others keep both.
    void pickFrequency(const QString &key);
    void setInterval(int n);
    bool canLower() const { return m_interval > 1; }
    bool canRaise() const { return m_interval < kMaxInterval; }
    void lower();
    void raise();
    void setUntil(std::optional<QDateTime> until) { m_until = std::move(until); }
    // The preset whose day the last day falls on, or -1.
    int presetIndex() const;
    // "Tuỳ chỉnh…", or "Đến dd/MM/yyyy" while the last day matches no preset.
    QString customLabel() const;
    bool customSelected() const { return m_until && presetIndex() < 0; }
    // Where the custom day picker opens: the last day, else three months from the anchor.
    QDateTime customInitial() const;

private:
    QString m_freq = QStringLiteral("none");
    int m_interval = 1;
    std::optional<QDateTime> m_until;
    QDateTime m_anchor;
};

} // namespace kv
