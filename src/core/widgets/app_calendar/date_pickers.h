#pragma once

#include "app_calendar/app_calendar_state.h"
#include "app_calendar/mute_option.h"

#include <QDate>
#include <QDateTime>
#include <QJSValue>
#include <QObject>
#include <QQuickItem>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QQmlEngine;
class QJSEngine;

namespace kv {

struct AppDatePickerArgs
{
    std::optional<QDateTime> initialDate;
    bool withTime = false;
    QString title;
    std::optional<QDateTime> firstDate;
    std::optional<QDateTime> lastDate;
    int defaultHour = 18;
    bool showClear = false;
};

struct AppDateRangePickerArgs
{
    std::optional<QDateTime> firstDate;
    std::optional<DateRange> initialRange;
    QList<CalendarPreset> presets;
    QString title;
    std::optional<QString> initialPresetId;
    std::optional<QDateTime> lastDate;
};

// The entry points of the shared date controls and the mute chooser (`DatePickers` in QML). Each one
// opens its sheet over the window of `context` (any item of it) with Sheets.showAdaptiveSheet — a
// centred dialog on wide windows, a bottom sheet on narrow ones — and answers exactly once: through
// the callback, or as the result of the coroutine form. Dismissing a sheet (tap outside, Escape,
// drag down, the window going away) answers none. A context without a QML engine answers none at once.
class DatePickers : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    static DatePickers *instance();
    static DatePickers *create(QQmlEngine *, QJSEngine *);

    // ---- C++: callbacks. Each returns the opened sheet, or null when nothing could be opened. ----

    // A day (00:00), a day with the time box's hour and minute, "clear" (only with showClear) or none.
    QObject *showAppDatePicker(QQuickItem *context, const AppDatePickerArgs &args,
                               std::function<void(DatePickResult)> onResult);
    // The date field of tasks and leave: the time box, today as the earliest day, "Xoá" only when the
    // field has a value.
    QObject *showRuvaDatePicker(QQuickItem *context, std::optional<QDateTime> current,
                                std::function<void(DatePickResult)> onResult);
    static AppDatePickerArgs ruvaDatePickerArgs(std::optional<QDateTime> current);
    // A span picked by hand, a preset chip (answered at once), or none.
    QObject *showAppDateRangePicker(QQuickItem *context, const AppDateRangePickerArgs &args,
                                    std::function<void(std::optional<CalendarRangeResult>)> onResult);
    // A day at 00:00, or none.
    QObject *showAppDateSpinner(QQuickItem *context, QDate initial, const QString &title,
                                std::optional<QDate> firstDate,
                                std::function<void(std::optional<QDateTime>)> onResult);
    // The first day of a month at 00:00, or none.
    QObject *showAppMonthSpinner(QQuickItem *context, QDate initial,
                                 std::function<void(std::optional<QDateTime>)> onResult);
    QObject *showMuteDurationSheet(QQuickItem *context, std::function<void(std::optional<MuteOption>)> onResult);

    // ---- C++: coroutines ----
    QCoro::Task<DatePickResult> appDatePicker(QQuickItem *context, AppDatePickerArgs args);
    QCoro::Task<DatePickResult> ruvaDatePicker(QQuickItem *context, std::optional<QDateTime> current);
    QCoro::Task<std::optional<CalendarRangeResult>> appDateRangePicker(QQuickItem *context,
                                                                       AppDateRangePickerArgs args);
    QCoro::Task<std::optional<QDateTime>> appDateSpinner(QQuickItem *context, QDate initial, QString title,
                                                         std::optional<QDate> firstDate = std::nullopt);
    QCoro::Task<std::optional<QDateTime>> appMonthSpinner(QQuickItem *context, QDate initial);
    QCoro::Task<std::optional<MuteOption>> muteDurationSheet(QQuickItem *context);

    // ---- QML: the callback gets a Date, "clear", a range object or a mute option; undefined for none.
    // options: {title, firstDate, lastDate, defaultHour, showClear}
    Q_INVOKABLE QObject *showAppDatePicker(QQuickItem *context, const QVariant &initialDate, bool withTime,
                                           const QVariantMap &options = {}, const QJSValue &onResult = {});
    Q_INVOKABLE QObject *showRuvaDatePicker(QQuickItem *context, const QVariant &current,
                                            const QJSValue &onResult = {});
    // presets: [{id, label, range: {start, end} | null}]; options: {initialPresetId, lastDate}.
    // Answer: {presetId: string | null, range: {start, end} | null}.
    Q_INVOKABLE QObject *showAppDateRangePicker(QQuickItem *context, const QVariant &firstDate,
                                                const QVariant &initialRange, const QVariantList &presets,
                                                const QString &title, const QVariantMap &options = {},
                                                const QJSValue &onResult = {});
    // options: {firstDate}
    Q_INVOKABLE QObject *showAppDateSpinner(QQuickItem *context, const QVariant &initial, const QString &title,
                                            const QVariantMap &options = {}, const QJSValue &onResult = {});
    Q_INVOKABLE QObject *showAppMonthSpinner(QQuickItem *context, const QVariant &initial,
                                             const QJSValue &onResult = {});
    // Answer: {label, shownLabel, icon, durationSeconds: number | null}.
    Q_INVOKABLE QObject *showMuteDurationSheet(QQuickItem *context, const QJSValue &onResult = {});

    // The five mute choices for the chooser's rows: {label, shownLabel, icon, durationSeconds}.
    Q_INVOKABLE QVariantList muteOptions() const;

    static QVariantMap muteOptionToVariant(const MuteOption &option);
    static QVariantMap rangeResultToVariant(const CalendarRangeResult &result);

Q_SIGNALS:
    // Every sheet opened here announces its closing (tests and hosts wait on it).
    void sheetClosed();

private:
    explicit DatePickers(QObject *parent = nullptr);
    QObject *openSheet(QQuickItem *context, const QString &file, QObject *controller, const QVariantMap &options,
                       std::function<void(const QVariant &)> onFinished);
};

} // namespace kv
