#pragma once

#include <QDate>
#include <QDateTime>
#include <QObject>
#include <QString>
#include <QTime>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <optional>
#include <utility>

namespace kv {

// A span of days, start not after end.
struct DateRange
{
    QDateTime start;
    QDateTime end;
    bool operator==(const DateRange &) const = default;
};

// A named span offered as a chip by the range picker; `range` none for a span such as "all time".
struct CalendarPreset
{
    QString id;
    QString label;
    std::optional<DateRange> range;
};

// What the range picker answers: the preset that produced it (none for a span picked by hand) and the
// span (none only for a preset without one).
struct CalendarRangeResult
{
    std::optional<QString> presetId;
    std::optional<DateRange> range;
    bool operator==(const CalendarRangeResult &) const = default;
};

// What the single-day picker answers: a date-time, "clear", or none (cancelled or dismissed).
struct DatePickResult
{
    std::optional<QDateTime> date;
    bool cleared = false;
    bool isNone() const { return !date && !cleared; }
    bool operator==(const DatePickResult &) const = default;
};

struct AppCalendarConfig
{
    enum class Mode { Single, Range };
    Mode mode = Mode::Single;
    QString title;
    std::optional<QDateTime> initialDate;
    std::optional<DateRange> initialRange;
    std::optional<QString> initialPresetId;
    std::optional<QDateTime> firstDate;
    std::optional<QDateTime> lastDate;
    bool withTime = false;
    int defaultHour = 18;
    bool showClear = false;
    QList<CalendarPreset> presets;
};

// The state of one opening of the date picker: picked day or span, time of day, shown month and the
// current preset. The view binds to it and calls the actions; the answer is kept in result() /
// rangeResult() and closeRequested() asks the view to close.
class AppCalendarState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("opened through DatePickers")

    Q_PROPERTY(bool rangeMode READ rangeMode CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(bool withTime READ withTime CONSTANT)
    Q_PROPERTY(bool showClear READ showClear CONSTANT)
    Q_PROPERTY(QStringList weekdays READ weekdays CONSTANT)
    Q_PROPERTY(QString summaryText READ summaryText NOTIFY changed)
    Q_PROPERTY(QString timeText READ timeText NOTIFY timeTextChanged)
    Q_PROPERTY(QString monthTitle READ monthTitle NOTIFY changed)
    // 42 cells: {day, selected, inBand, bandLeft, bandRight, today, outside, blocked}
    Q_PROPERTY(QVariantList days READ days NOTIFY changed)
    // {label, selected}
    Q_PROPERTY(QVariantList chips READ chips NOTIFY changed)

public:
    explicit AppCalendarState(AppCalendarConfig config, QObject *parent = nullptr);

    bool rangeMode() const { return m_config.mode == AppCalendarConfig::Mode::Range; }
    QString title() const { return m_config.title; }
    bool withTime() const { return m_config.withTime && !rangeMode(); }
    bool showClear() const { return m_config.showClear; }
    QStringList weekdays() const;
    QString summaryText() const;
    QString timeText() const { return m_timeText; }
    QString monthTitle() const;
    QVariantList days() const;
    QVariantList chips() const;

    QDate start() const { return m_start; }
    std::optional<QDate> end() const { return m_end; }
    QTime time() const { return m_time; }
    QDate month() const { return m_month; }
    std::optional<QString> presetId() const { return m_presetId; }
    QList<QDate> visibleDays() const;
    bool isBlocked(QDate d) const;

    // Set once the picker is answered; none before and after a dismissal.
    const DatePickResult &result() const { return m_result; }
    const std::optional<CalendarRangeResult> &rangeResult() const { return m_rangeResult; }
    bool isAnswered() const { return m_answered; }

    // Grid and chips.
    void tapDay(QDate d);
    Q_INVOKABLE void tapCell(int index);
    Q_INVOKABLE void tapChip(int index);
    Q_INVOKABLE void previousMonth() { changeMonth(-1); }
    Q_INVOKABLE void nextMonth() { changeMonth(1); }
    void changeMonth(int delta);

    // The time box: applyTime on every change; commitTime on submit or when the box loses the focus,
    // which also puts the last valid time back into the box.
    Q_INVOKABLE void applyTime(const QString &text);
    Q_INVOKABLE void commitTime(const QString &text);

    // Buttons.
    Q_INVOKABLE void submit();
    Q_INVOKABLE void clear();
    Q_INVOKABLE void cancel();

Q_SIGNALS:
    void changed();
    void timeTextChanged();
    void closeRequested();

private:
    struct Chip
    {
        QString label;
        QDate day;          // single mode
        int presetIndex = -1; // range mode
    };
    QList<Chip> visibleChips() const;
    void answer();

    AppCalendarConfig m_config;
    QDate m_today;
    QDate m_start;
    std::optional<QDate> m_end;
    QTime m_time;
    QDate m_month;
    std::optional<QString> m_presetId;
    QString m_timeText;
    DatePickResult m_result;
    std::optional<CalendarRangeResult> m_rangeResult;
    bool m_answered = false;
};

} // namespace kv
