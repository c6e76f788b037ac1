#include "app_calendar/date_pickers.h"

#include "app_calendar/calendar_kit.h"
#include "app_calendar/calendar_logic.h"
#include "app_calendar/date_spinner_state.h"
#include "state_sheet.h"
#include "utils/async.h"
#include "utils/log.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QPointer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>

#include <exception>
#include <memory>

namespace kv {

namespace {

constexpr QStringView kDatePickersLog = u"[date_pickers] ";

// Follows one opened sheet: answers once when it finishes (or goes away without finishing), closes
// it when its controller asks, and owns the controller until the sheet itself is gone.
class SheetWatcher : public QObject
{
    Q_OBJECT
public:
    explicit SheetWatcher(std::function<void(const QVariant &)> onFinished) : m_onFinished(std::move(onFinished)) {}

    void watch(QObject *sheet)
    {
        m_sheet = sheet;
        connect(sheet, SIGNAL(finished(QVariant)), this, SLOT(onFinished(QVariant)));
        connect(sheet, &QObject::destroyed, this, [this] {
            finish(QVariant());
            deleteLater();
        });
    }

    void finish(const QVariant &result)
    {
        if (m_done)
            return;
        m_done = true;
        auto fn = std::move(m_onFinished);
        try {
            if (fn)
                fn(result);
        } catch (const std::exception &e) {
            logLine(kDatePickersLog, QStringLiteral("answer failed: ") + QString::fromUtf8(e.what()));
        } catch (...) {
            logLine(kDatePickersLog, QStringLiteral("answer failed"));
        }
        Q_EMIT DatePickers::instance()->sheetClosed();
    }

public Q_SLOTS:
    void onFinished(const QVariant &result) { finish(result); }
    void closeSheet()
    {
        if (m_sheet)
            QMetaObject::invokeMethod(m_sheet, "close");
    }

private:
    std::function<void(const QVariant &)> m_onFinished;
    QPointer<QObject> m_sheet;
    bool m_done = false;
};

std::optional<QDateTime> toDateTime(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return std::nullopt;
    switch (v.metaType().id()) {
    case QMetaType::QDateTime: {
        const QDateTime t = v.toDateTime();
        return t.isValid() ? std::optional(t.toLocalTime()) : std::nullopt;
    }
    case QMetaType::QDate: {
        const QDate d = v.toDate();
        return d.isValid() ? std::optional(calendar::dayStart(d)) : std::nullopt;
    }
    case QMetaType::QString: {
        const QDateTime t = QDateTime::fromString(v.toString(), Qt::ISODate);
        return t.isValid() ? std::optional(t.toLocalTime()) : std::nullopt;
    }
    default:
        return std::nullopt;
    }
}

std::optional<DateRange> toRange(const QVariant &v)
{
    const QVariantMap m = v.toMap();
    const auto start = toDateTime(m.value(QStringLiteral("start")));
    const auto end = toDateTime(m.value(QStringLiteral("end")));
    if (!start || !end)
        return std::nullopt;
    if (*end < *start)
        return DateRange{*end, *start};
    return DateRange{*start, *end};
}

QVariant dateTimeOrNull(const std::optional<QDateTime> &t)
{
    return t ? QVariant(*t) : QVariant::fromValue(nullptr);
}

// Calls a QML callback with one value (undefined for an invalid QVariant).
std::function<void(const QVariant &)> jsCallback(QQuickItem *context, const QJSValue &fn)
{
    if (!fn.isCallable())
        return {};
    QPointer<QQmlEngine> engine = context ? qmlEngine(context) : nullptr;
    return [engine, fn](const QVariant &value) mutable {
        if (!engine)
            return;
        const QJSValue arg = value.isValid() ? engine->toScriptValue(value) : QJSValue();
        const QJSValue result = fn.call({arg});
        if (result.isError())
            logLine(kDatePickersLog, QStringLiteral("callback failed: ") + result.toString());
    };
}

QVariantMap sheetOptions(qreal dialogMaxWidth, bool dragHandle)
{
    return {{QStringLiteral("dialogMaxWidth"), dialogMaxWidth},
            {QStringLiteral("isScrollControlled"), true},
            {QStringLiteral("useSafeArea"), true},
            {QStringLiteral("dialogScrollable"), true},
            {QStringLiteral("showDragHandle"), dragHandle},
            {QStringLiteral("backgroundColor"), CalendarKit::instance()->surface()}};
}

template<typename T, typename Open>
QCoro::Task<T> awaitAnswer(Open open)
{
    PendingResult<T> pending;
    open([pending](T value) mutable { pending.set(std::move(value)); });
    T value = co_await pending.wait();
    co_return value;
}

} // namespace

DatePickers::DatePickers(QObject *parent) : QObject(parent) {}

DatePickers *DatePickers::instance()
{
    static DatePickers *pickers = new DatePickers(QCoreApplication::instance());
    return pickers;
}

DatePickers *DatePickers::create(QQmlEngine *, QJSEngine *)
{
    DatePickers *p = instance();
    QJSEngine::setObjectOwnership(p, QJSEngine::CppOwnership);
    return p;
}

QObject *DatePickers::openSheet(QQuickItem *context, const QString &file, QObject *controller,
                                const QVariantMap &options, std::function<void(const QVariant &)> onFinished)
{
    auto *watcher = new SheetWatcher(std::move(onFinished));
    if (controller)
        controller->setParent(watcher);
    auto fail = [watcher](const QString &why) -> QObject * {
        logLine(kDatePickersLog, why);
        watcher->finish(QVariant());
        watcher->deleteLater();
        return nullptr;
    };

    QQmlEngine *engine = context ? qmlEngine(context) : nullptr;
    if (!engine)
        return fail(QStringLiteral("no window to open ") + file + QStringLiteral(" in"));
    auto *component = new QQmlComponent(engine, QUrl(QStringLiteral("qrc:/Kestrovane/Widgets/app_calendar/") + file),
                                        QQmlComponent::PreferSynchronous, watcher);
    QString error;
    QObject *sheet = openAdaptiveSheet(context, component, options, &error);
    if (!sheet)
        return fail(QStringLiteral("cannot open ") + file + QStringLiteral(": ") + error);
    watcher->watch(sheet);
    if (controller) {
        connect(controller, SIGNAL(closeRequested()), watcher, SLOT(closeSheet()));
        if (QObject *content = sheet->property("contentRoot").value<QObject *>())
            content->setProperty("controller", QVariant::fromValue(controller));
    }
    return sheet;
}

// ---- single day ----

QObject *DatePickers::showAppDatePicker(QQuickItem *context, const AppDatePickerArgs &args,
                                        std::function<void(DatePickResult)> onResult)
{
    AppCalendarConfig config;
    config.mode = AppCalendarConfig::Mode::Single;
    config.title = args.title;
    config.initialDate = args.initialDate;
    config.firstDate = args.firstDate;
    config.lastDate = args.lastDate;
    config.withTime = args.withTime;
    config.defaultHour = args.defaultHour;
    config.showClear = args.showClear;
    auto *state = new AppCalendarState(std::move(config));
    QPointer<AppCalendarState> guard(state);
    return openSheet(context, QStringLiteral("AppCalendar.qml"), state, sheetOptions(380, false),
                     [guard, onResult = std::move(onResult)](const QVariant &) {
                         const DatePickResult r = guard ? guard->result() : DatePickResult{};
                         if (onResult)
                             onResult(r);
                     });
}

AppDatePickerArgs DatePickers::ruvaDatePickerArgs(std::optional<QDateTime> current)
{
    AppDatePickerArgs args;
    args.initialDate = current;
    args.withTime = true;
    args.firstDate = calendar::dayStart(calendar::today());
    args.showClear = current.has_value();
    return args;
}

QObject *DatePickers::showRuvaDatePicker(QQuickItem *context, std::optional<QDateTime> current,
                                         std::function<void(DatePickResult)> onResult)
{
    return showAppDatePicker(context, ruvaDatePickerArgs(std::move(current)), std::move(onResult));
}

// ---- range ----

QObject *DatePickers::showAppDateRangePicker(QQuickItem *context, const AppDateRangePickerArgs &args,
                                             std::function<void(std::optional<CalendarRangeResult>)> onResult)
{
    AppCalendarConfig config;
    config.mode = AppCalendarConfig::Mode::Range;
    config.title = args.title;
    config.initialRange = args.initialRange;
    config.initialPresetId = args.initialPresetId;
    config.firstDate = args.firstDate;
    config.lastDate = args.lastDate;
    config.presets = args.presets;
    auto *state = new AppCalendarState(std::move(config));
    QPointer<AppCalendarState> guard(state);
    return openSheet(context, QStringLiteral("AppCalendar.qml"), state, sheetOptions(380, false),
                     [guard, onResult = std::move(onResult)](const QVariant &) {
                         std::optional<CalendarRangeResult> r;
                         if (guard)
                             r = guard->rangeResult();
                         if (onResult)
                             onResult(r);
                     });
}

// ---- spinners ----

namespace {
std::function<void(const QVariant &)> spinnerAnswer(QPointer<DateSpinnerState> guard,
                                                    std::function<void(std::optional<QDateTime>)> onResult)
{
    return [guard, onResult = std::move(onResult)](const QVariant &) {
        std::optional<QDateTime> r;
        if (guard && guard->result())
            r = calendar::dayStart(*guard->result());
        if (onResult)
            onResult(r);
    };
}
} // namespace

QObject *DatePickers::showAppDateSpinner(QQuickItem *context, QDate initial, const QString &title,
                                         std::optional<QDate> firstDate,
                                         std::function<void(std::optional<QDateTime>)> onResult)
{
    DateSpinnerConfig config;
    config.initial = initial;
    config.firstDate = firstDate;
    config.title = title;
    auto *state = new DateSpinnerState(std::move(config));
    return openSheet(context, QStringLiteral("DateSpinnerSheet.qml"), state, sheetOptions(380, false),
                     spinnerAnswer(state, std::move(onResult)));
}

QObject *DatePickers::showAppMonthSpinner(QQuickItem *context, QDate initial,
                                          std::function<void(std::optional<QDateTime>)> onResult)
{
    DateSpinnerConfig config;
    config.initial = initial;
    config.title = QStringLiteral("Chuyển nhanh");
    config.monthOnly = true;
    config.showToday = true;
    auto *state = new DateSpinnerState(std::move(config));
    return openSheet(context, QStringLiteral("DateSpinnerSheet.qml"), state, sheetOptions(380, false),
                     spinnerAnswer(state, std::move(onResult)));
}

// ---- mute ----

QObject *DatePickers::showMuteDurationSheet(QQuickItem *context,
                                            std::function<void(std::optional<MuteOption>)> onResult)
{
    QVariantMap options = sheetOptions(420, true);
    options.remove(QStringLiteral("backgroundColor"));
    return openSheet(context, QStringLiteral("MuteDurationSheet.qml"), nullptr, options,
                     [onResult = std::move(onResult)](const QVariant &value) {
                         std::optional<MuteOption> r;
                         bool ok = false;
                         const int index = value.isValid() ? value.toInt(&ok) : -1;
                         if (ok && index >= 0 && index < kv::muteOptions().size())
                             r = kv::muteOptions().at(index);
                         if (onResult)
                             onResult(r);
                     });
}

QVariantList DatePickers::muteOptions() const
{
    QVariantList out;
    for (const MuteOption &o : kv::muteOptions())
        out.append(muteOptionToVariant(o));
    return out;
}

QVariantMap DatePickers::muteOptionToVariant(const MuteOption &o)
{
    return {{QStringLiteral("label"), o.label},
            {QStringLiteral("shownLabel"), o.shownLabel()},
            {QStringLiteral("icon"), o.icon},
            {QStringLiteral("durationSeconds"),
             o.duration ? QVariant(qint64(o.duration->count())) : QVariant::fromValue(nullptr)}};
}

QVariantMap DatePickers::rangeResultToVariant(const CalendarRangeResult &r)
{
    QVariant range = QVariant::fromValue(nullptr);
    if (r.range)
        range = QVariantMap{{QStringLiteral("start"), r.range->start}, {QStringLiteral("end"), r.range->end}};
    return {{QStringLiteral("presetId"), r.presetId ? QVariant(*r.presetId) : QVariant::fromValue(nullptr)},
            {QStringLiteral("range"), range}};
}

// ---- coroutines ----

QCoro::Task<DatePickResult> DatePickers::appDatePicker(QQuickItem *context, AppDatePickerArgs args)
{
    QPointer<QQuickItem> ctx(context);
    QPointer self(this);
    auto open = [self, ctx, args](std::function<void(DatePickResult)> done) {
        if (self)
            self->showAppDatePicker(ctx, args, std::move(done));
        else
            done(DatePickResult{});
    };
    DatePickResult r = co_await awaitAnswer<DatePickResult>(open);
    co_return r;
}

QCoro::Task<DatePickResult> DatePickers::ruvaDatePicker(QQuickItem *context, std::optional<QDateTime> current)
{
    DatePickResult r = co_await appDatePicker(context, ruvaDatePickerArgs(std::move(current)));
    co_return r;
}

QCoro::Task<std::optional<CalendarRangeResult>> DatePickers::appDateRangePicker(QQuickItem *context,
                                                                                AppDateRangePickerArgs args)
{
    using R = std::optional<CalendarRangeResult>;
    QPointer<QQuickItem> ctx(context);
    QPointer self(this);
    auto open = [self, ctx, args](std::function<void(R)> done) {
        if (self)
            self->showAppDateRangePicker(ctx, args, std::move(done));
        else
            done(R());
    };
    R r = co_await awaitAnswer<R>(open);
    co_return r;
}

QCoro::Task<std::optional<QDateTime>> DatePickers::appDateSpinner(QQuickItem *context, QDate initial, QString title,
                                                                  std::optional<QDate> firstDate)
{
    using R = std::optional<QDateTime>;
    QPointer<QQuickItem> ctx(context);
    QPointer self(this);
    auto open = [self, ctx, initial, title, firstDate](std::function<void(R)> done) {
        if (self)
            self->showAppDateSpinner(ctx, initial, title, firstDate, std::move(done));
        else
            done(R());
    };
    R r = co_await awaitAnswer<R>(open);
    co_return r;
}

QCoro::Task<std::optional<QDateTime>> DatePickers::appMonthSpinner(QQuickItem *context, QDate initial)
{
    using R = std::optional<QDateTime>;
    QPointer<QQuickItem> ctx(context);
    QPointer self(this);
    auto open = [self, ctx, initial](std::function<void(R)> done) {
        if (self)
            self->showAppMonthSpinner(ctx, initial, std::move(done));
        else
            done(R());
    };
    R r = co_await awaitAnswer<R>(open);
    co_return r;
}

QCoro::Task<std::optional<MuteOption>> DatePickers::muteDurationSheet(QQuickItem *context)
{
    using R = std::optional<MuteOption>;
    QPointer<QQuickItem> ctx(context);
    QPointer self(this);
    auto open = [self, ctx](std::function<void(R)> done) {
        if (self)
            self->showMuteDurationSheet(ctx, std::move(done));
        else
            done(R());
    };
    R r = co_await awaitAnswer<R>(open);
    co_return r;
}

// ---- QML ----

QObject *DatePickers::showAppDatePicker(QQuickItem *context, const QVariant &initialDate, bool withTime,
                                        const QVariantMap &options, const QJSValue &onResult)
{
    AppDatePickerArgs args;
    args.initialDate = toDateTime(initialDate);
    args.withTime = withTime;
    args.title = options.value(QStringLiteral("title")).toString();
    args.firstDate = toDateTime(options.value(QStringLiteral("firstDate")));
    args.lastDate = toDateTime(options.value(QStringLiteral("lastDate")));
    if (options.contains(QStringLiteral("defaultHour")))
        args.defaultHour = options.value(QStringLiteral("defaultHour")).toInt();
    args.showClear = options.value(QStringLiteral("showClear")).toBool();
    auto cb = jsCallback(context, onResult);
    return showAppDatePicker(context, args, [cb](DatePickResult r) {
        if (!cb)
            return;
        if (r.cleared)
            cb(QStringLiteral("clear"));
        else if (r.date)
            cb(*r.date);
        else
            cb(QVariant());
    });
}

QObject *DatePickers::showRuvaDatePicker(QQuickItem *context, const QVariant &current, const QJSValue &onResult)
{
    const AppDatePickerArgs args = ruvaDatePickerArgs(toDateTime(current));
    QVariantMap options{{QStringLiteral("firstDate"), dateTimeOrNull(args.firstDate)},
                        {QStringLiteral("showClear"), args.showClear}};
    return showAppDatePicker(context, dateTimeOrNull(args.initialDate), true, options, onResult);
}

QObject *DatePickers::showAppDateRangePicker(QQuickItem *context, const QVariant &firstDate,
                                             const QVariant &initialRange, const QVariantList &presets,
                                             const QString &title, const QVariantMap &options,
                                             const QJSValue &onResult)
{
    AppDateRangePickerArgs args;
    args.firstDate = toDateTime(firstDate);
    args.initialRange = toRange(initialRange);
    args.title = title;
    for (const QVariant &p : presets) {
        const QVariantMap m = p.toMap();
        args.presets.append(CalendarPreset{m.value(QStringLiteral("id")).toString(),
                                           m.value(QStringLiteral("label")).toString(),
                                           toRange(m.value(QStringLiteral("range")))});
    }
    const QVariant preset = options.value(QStringLiteral("initialPresetId"));
    if (preset.isValid() && !preset.isNull())
        args.initialPresetId = preset.toString();
    args.lastDate = toDateTime(options.value(QStringLiteral("lastDate")));
    auto cb = jsCallback(context, onResult);
    return showAppDateRangePicker(context, args, [cb](std::optional<CalendarRangeResult> r) {
        if (cb)
            cb(r ? QVariant(rangeResultToVariant(*r)) : QVariant());
    });
}

namespace {
std::function<void(std::optional<QDateTime>)> jsDateAnswer(std::function<void(const QVariant &)> cb)
{
    return [cb](std::optional<QDateTime> r) {
        if (cb)
            cb(r ? QVariant(*r) : QVariant());
    };
}
} // namespace

QObject *DatePickers::showAppDateSpinner(QQuickItem *context, const QVariant &initial, const QString &title,
                                         const QVariantMap &options, const QJSValue &onResult)
{
    const auto start = toDateTime(initial);
    const auto first = toDateTime(options.value(QStringLiteral("firstDate")));
    return showAppDateSpinner(context, start ? start->date() : calendar::today(), title,
                              first ? std::optional(first->date()) : std::nullopt,
                              jsDateAnswer(jsCallback(context, onResult)));
}

QObject *DatePickers::showAppMonthSpinner(QQuickItem *context, const QVariant &initial, const QJSValue &onResult)
{
    const auto start = toDateTime(initial);
    return showAppMonthSpinner(context, start ? start->date() : calendar::today(),
                               jsDateAnswer(jsCallback(context, onResult)));
}

QObject *DatePickers::showMuteDurationSheet(QQuickItem *context, const QJSValue &onResult)
{
    auto cb = jsCallback(context, onResult);
    return showMuteDurationSheet(context, [cb](std::optional<MuteOption> r) {
        if (cb)
            cb(r ? QVariant(muteOptionToVariant(*r)) : QVariant());
    });
}

} // namespace kv

#include "date_pickers.moc"
