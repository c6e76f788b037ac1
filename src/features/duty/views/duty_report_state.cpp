/*
 * Turns a roster's duty logs for a week, month or custom range into the cards, chart bars and
 * lists of a report page. subscribe() listens for the access right, the current user and the
 * roster's creator; once access is granted, watchLogs() listens for the logs, and they pass
 * through takeLogs() to recompute(). The getters build their lists from the computed figures on
 * each read. A change of period must set m_period before calling watchLogs(), because the log key
 * is derived from it.
 */
#include "features/duty/views/duty_report_state.h"

#include "features/duty/actions/duty_feature_actions.h"
#include "providers/current_user.h"
#include "utils/calendar_days.h"
#include "utils/clock.h"
#include "views/provider_watch.h"

#include <QPointer>
#include <QQmlEngine>

namespace kv {

namespace {

const QString kReportDay = QStringLiteral("dd/MM/yyyy");
const QString kFallbackName = QStringLiteral("Thành viên");

// Read from the clock on each call and not stored, so a page left open past midnight moves to the
// new day at its next computation.
QDate today()
{
    return localDay(clock().now());
}

QString nameOf(const DutyRosterLog &log)
{
    return log.assignee() ? log.assignee()->displayName() : kFallbackName;
}

} // namespace

// The limits are inclusive: 7 days still get the widest bars, 14 the middle ones, and 120 is the
// longest period with one item per bar. At 121 the chart is painted.
DutyChartLayout dutyChartLayout(int days)
{
    if (days <= 7)
        return {14, 1, false};
    if (days <= 14)
        return {8, 2, false};
    return {4, 7, days > 120};
}

QString dutyAmountText(qint64 amount)
{
    if (amount == 0)
        return QStringLiteral("–");
    // The sign is written here and the amount formatted without it, so -100000 becomes "-", then
    // 100000 as money, then "đ".
    return (amount > 0 ? QStringLiteral("+") : QStringLiteral("-")) + dutyMoneyText(qAbs(amount)) + QStringLiteral("đ");
}

DutyReportState::DutyReportState(QObject *parent) : QObject(parent)
{
    // Gives the getters the figures of a period without logs before a container is attached.
    recompute();
}

void DutyReportState::componentComplete()
{
    ProviderScope *scope = ProviderWatch::scopeOf(qmlEngine(this));
    attach(scope ? &scope->container() : nullptr);
}

void DutyReportState::attach(ProviderContainer *container)
{
    // Later containers are ignored, as the subscriptions belong to the first. The roster id and
    // the container may come in either order: subscribe() returns until both are there.
    if (!container || m_container)
        return;
    m_container = container;
    subscribe();
}

void DutyReportState::setRosterId(const QString &id)
{
    if (id == m_rosterId)
        return;
    m_rosterId = id;
    // subscribe() returns while m_subs has entries, so the old roster's subscriptions must go
    // before it is called again. Resetting the key does the same for watchLogs(), and going back
    // to Checking keeps the new roster from inheriting the old one's grant.
    m_subs.clear();
    m_logsSub.close();
    m_logsKey.reset();
    m_access = Checking;
    Q_EMIT rosterIdChanged();
    subscribe();
    Q_EMIT changed();
}

void DutyReportState::setDark(bool dark)
{
    if (dark == m_dark)
        return;
    // The colours are worked out when they are read, so the signal is enough and the figures need
    // no new computation.
    m_dark = dark;
    Q_EMIT changed();
}

void DutyReportState::subscribe()
{
    if (!m_container || m_rosterId.isEmpty() || !m_subs.empty())
        return;
    QPointer<DutyReportState> self(this);
    m_subs.push_back(m_container->listen<AsyncValue<bool>>(myDutyReportAccessProvider(m_rosterId), [self](const auto &v) {
        if (!self)
            return;
        // A recheck does not take away access already granted, so the logs stay on screen
        // meanwhile. From Denied or CheckFailed it goes back to Checking.
        if (!v || v->isLoading())
            self->m_access = self->m_access == Granted ? Granted : Checking;
        else if (v->hasError())
            self->m_access = CheckFailed;
        else
            self->m_access = v->value() ? Granted : Denied;
        // Opens the log subscription on a grant and closes it on any other state, so it must
        // follow the update of m_access.
        self->watchLogs();
        Q_EMIT self->changed();
    }, true));
    m_subs.push_back(m_container->listen<QString>(currentUserIdProvider, [self](const auto &v) {
        if (!self)
            return;
        self->m_me = v ? *v : QString();
        self->recompute();
    }, true));
    using RosterValue = AsyncValue<std::optional<DutyRoster>>;
    m_subs.push_back(m_container->listen<RosterValue>(dutyRosterDetailProvider(m_rosterId), [self](const auto &v) {
        if (!self)
            return;
        const std::optional<DutyRoster> *r = asyncData(v);
        // Without roster data the creator is empty, and isManager() is then false because it needs
        // a user id that is not empty and equals the creator.
        self->m_creator = r && *r ? (*r)->createdBy() : QString();
        self->recompute();
    }, true));
}

DutyPeriodBounds DutyReportState::bounds() const
{
    return dutyReportBounds(m_period, today());
}

// The logs of the period on screen; a new period is a new key, read afresh. Nothing is read without
// access.
void DutyReportState::watchLogs()
{
    // Forgetting the key as well makes a later grant read the logs again, even for the same
    // period.
    if (!m_container || m_access != Granted) {
        m_logsSub.close();
        m_logsKey.reset();
        return;
    }
    const DutyPeriodBounds b = bounds();
    const DutyLogRange key{startOfDay(b.first), m_rosterId, startOfDay(b.last)};
    // The same days of the same roster keep their running subscription, so a repeated access
    // answer does not blank the figures.
    if (m_logsKey == key)
        return;
    m_logsKey = key;
    // Reset before listen(), so that an answer delivered during that call is not overwritten.
    m_logsStatus = Loading;
    m_logs.clear();
    QPointer<DutyReportState> self(this);
    m_logsSub = m_container->listen<AsyncValue<QList<DutyRosterLog>>>(dutyRosterLogsInRangeProvider(key), [self](const auto &v) {
        if (!self)
            return;
        if (!v || v->isLoading()) {
            // Loading and failure change only the status; m_logs keeps the last list for this key,
            // and the figures stay.
            self->m_logsStatus = Loading;
        } else if (v->hasError()) {
            self->m_logsStatus = Failed;
        } else {
            self->takeLogs(v->value());
            return;
        }
        self->recompute();
    }, true);
    recompute();
}

void DutyReportState::takeLogs(const QList<DutyRosterLog> &logs)
{
    m_logsStatus = Ready;
    m_logs = logs;
    recompute();
}

void DutyReportState::recompute()
{
    // The order matters: the search filters the persons just computed. Both signals are needed
    // because persons is bound to personsChanged() and the other figures to changed().
    m_stats = computeDutyReport(m_logs, bounds(), today());
    m_filtered = filterDutyPersons(m_stats.persons, m_search);
    Q_EMIT changed();
    Q_EMIT personsChanged();
}

QString DutyReportState::periodLabel() const
{
    return dutyReportPeriodLabel(m_period, today());
}

void DutyReportState::setSearch(const QString &text)
{
    if (text == m_search)
        return;
    m_search = text;
    // Only the filter runs again; the statistics do not depend on the search text.
    m_filtered = filterDutyPersons(m_stats.persons, m_search);
    Q_EMIT personsChanged();
}

void DutyReportState::chooseType(int type)
{
    // Custom is refused here because it needs days, which come through takeCustomRange().
    if (type != Week && type != Month)
        return;
    m_period.type = type == Week ? DutyRangeType::Week : DutyRangeType::Month;
    // Choosing the type already shown also returns to the current period, for example from offset
    // -2 to 0.
    m_period.offset = 0;
    watchLogs();
    // Needed although watchLogs() can recompute too: it returns early without access or when the
    // key is unchanged, as when a custom range covers the same days as the chosen week. The label
    // and the range type must still be announced.
    recompute();
}

void DutyReportState::previous()
{
    if (!previousEnabled())
        return;
    // Offset 0 is the current period and -1 the one before it. There is no lower limit here, while
    // next() stops at 0.
    --m_period.offset;
    watchLogs();
    recompute();
}

void DutyReportState::next()
{
    if (!nextEnabled())
        return;
    ++m_period.offset;
    watchLogs();
    recompute();
}

AppDateRangePickerArgs DutyReportState::customRangeArgs() const
{
    const QDate t = today();
    const DutyPeriodBounds b = bounds();
    AppDateRangePickerArgs args;
    args.title = QStringLiteral("Khoảng báo cáo");
    args.firstDate = startOfDay(QDate(2020, 1, 1));
    args.lastDate = startOfDay(t);
    args.initialRange = DateRange{startOfDay(b.first), startOfDay(b.last)};
    // Both ends count, so 7 days reach back 6: with today 15/03 the range is 09/03 to 15/03. The
    // 30 day preset reaches back 29 for the same reason.
    args.presets = {CalendarPreset{QStringLiteral("7d"), QStringLiteral("7 ngày"), DateRange{startOfDay(shiftDays(t, -6)), startOfDay(t)}},
                    CalendarPreset{QStringLiteral("30d"), QStringLiteral("30 ngày"),
                                   DateRange{startOfDay(shiftDays(t, -29)), startOfDay(t)}},
                    CalendarPreset{QStringLiteral("month"), QStringLiteral("Tháng này"),
                                   DateRange{startOfDay(firstOfMonth(t)), startOfDay(t)}}};
    return args;
}

void DutyReportState::pickCustomRange(QQuickItem *context)
{
    QPointer<DutyReportState> self(this);
    DatePickers::instance()->showAppDateRangePicker(context, customRangeArgs(), [self](std::optional<CalendarRangeResult> r) {
        if (self)
            self->takeCustomRange(r);
    });
}

void DutyReportState::takeCustomRange(const std::optional<CalendarRangeResult> &result)
{
    if (!result || !result->range)
        return;
    m_period.type = DutyRangeType::Custom;
    // The picker's times are cut to local days, the form in which bounds() works.
    m_period.customFirst = localDay(result->range->start);
    m_period.customLast = localDay(result->range->end);
    m_period.offset = 0;
    watchLogs();
    recompute();
}

QVariantList DutyReportState::cards() const
{
    QString remind = QStringLiteral("–");
    if (m_stats.personToRemind)
        remind = m_stats.personToRemind->name + QStringLiteral(" (") + QString::number(m_stats.personToRemind->ratePercent())
                 + QStringLiteral("%)");
    // With no log today the status is empty, and the card gets the same text as a chart day
    // without a log.
    const std::optional<QString> todayStatus = m_stats.todayLog ? std::optional<QString>(m_stats.todayLog->status()) : std::nullopt;
    return {QVariantMap{{QStringLiteral("title"), QStringLiteral("Tổng số buổi")}, {QStringLiteral("value"), QString::number(m_stats.dutyCount)},
                        {QStringLiteral("icon"), QStringLiteral("calendar")}, {QStringLiteral("accent"), 0}},
            QVariantMap{{QStringLiteral("title"), QStringLiteral("Tỷ lệ hoàn thành")},
                        {QStringLiteral("value"), QString(QString::number(m_stats.completionPercent) + QLatin1Char('%'))},
                        {QStringLiteral("icon"), QStringLiteral("check-circle")}, {QStringLiteral("accent"), 1}},
            QVariantMap{{QStringLiteral("title"), QStringLiteral("Hôm nay")}, {QStringLiteral("value"), dutyStatusLabel(todayStatus)},
                        {QStringLiteral("icon"), QStringLiteral("clock")}, {QStringLiteral("accent"), 2}},
            QVariantMap{{QStringLiteral("title"), QStringLiteral("Cần nhắc nhở")}, {QStringLiteral("value"), remind},
                        {QStringLiteral("icon"), QStringLiteral("bell-alert")}, {QStringLiteral("accent"), 3}}};
}

QVariantList DutyReportState::bars() const
{
    const DutyChartLayout layout = dutyChartLayout(int(m_stats.days.size()));
    QVariantList out;
    // The list stays empty for a painted chart, as DutyBarChart takes the report itself instead of
    // a map per day.
    if (layout.painted)
        return out;
    out.reserve(m_stats.days.size());
    for (int i = 0; i < m_stats.days.size(); ++i) {
        const QDate day = m_stats.days.at(i);
        const QColor color = dayColor(i);
        // The first day is always labelled. Over 30 days with a step of 7, the labels stand at
        // indexes 0, 7, 14, 21 and 28.
        out.append(QVariantMap{{QStringLiteral("label"), i % layout.labelStep == 0 ? day.toString(QStringLiteral("dd/MM")) : QString()},
                               {QStringLiteral("color"), color},
                               {QStringLiteral("stub"), !color.isValid()},
                               {QStringLiteral("tooltip"), dayTooltip(i)}});
    }
    return out;
}

QColor DutyReportState::dayColor(int index) const
{
    if (index < 0 || index >= m_stats.days.size())
        return {};
    const auto it = m_stats.dayLogs.constFind(m_stats.days.at(index));
    // The invalid colour is a signal, not a gap: bars() turns it into the stub flag, so a neutral
    // colour here would draw a day without a log as a full bar.
    return it != m_stats.dayLogs.cend() ? dutyStatusColor(it->status(), m_dark) : QColor();
}

QString DutyReportState::dayLabel(int index) const
{
    return index >= 0 && index < m_stats.days.size() ? m_stats.days.at(index).toString(QStringLiteral("dd/MM")) : QString();
}

QString DutyReportState::dayTooltip(int index) const
{
    if (index < 0 || index >= m_stats.days.size())
        return {};
    const QDate day = m_stats.days.at(index);
    const auto it = m_stats.dayLogs.constFind(day);
    QString tip = day.toString(kReportDay) + QLatin1Char('\n');
    if (it != m_stats.dayLogs.cend())
        tip += dutyStatusLabel(it->status()) + QStringLiteral(" · ") + (it->assignee() ? it->assignee()->displayName() : QString());
    else
        tip += dutyStatusLabel(std::nullopt);
    return tip;
}

QVariantList DutyReportState::persons() const
{
    QVariantList out;
    for (const DutyPersonStat &p : m_filtered) {
        const int percent = p.ratePercent();
        out.append(QVariantMap{{QStringLiteral("name"), p.name},
                               {QStringLiteral("ratio"), QString(QString::number(p.done) + QLatin1Char('/') + QString::number(p.total))},
                               {QStringLiteral("percent"), QString(QString::number(percent) + QLatin1Char('%'))},
                               {QStringLiteral("tone"), percent >= 80 ? 0 : percent >= 50 ? 1 : 2}});
    }
    return out;
}

QVariantList DutyReportState::bonus() const
{
    QVariantList out;
    for (const DutyBonusStat &b : m_stats.bonus) {
        const int sign = b.amount > 0 ? 1 : b.amount < 0 ? -1 : 0;
        const QString amount = dutyAmountText(b.amount);
        out.append(QVariantMap{{QStringLiteral("name"), b.name},
                               {QStringLiteral("done"), b.done},
                               {QStringLiteral("missed"), b.missed},
                               {QStringLiteral("amount"), amount},
                               {QStringLiteral("sign"), sign}});
    }
    return out;
}

QVariantList DutyReportState::missed() const
{
    QVariantList out;
    // Also empty until both the user id and the roster's creator are known; recompute() emits
    // changed() when either arrives.
    if (!isManager())
        return out;
    for (const DutyRosterLog &log : m_stats.missedAwaitingReview) {
        const QString date = log.dutyDate().toLocalTime().date().toString(kReportDay);
        out.append(QVariantMap{{QStringLiteral("id"), log.id()},
                               {QStringLiteral("name"), nameOf(log)},
                               {QStringLiteral("date"), date},
                               {QStringLiteral("prompt"), QString(QStringLiteral("Ngày ") + date + QStringLiteral(" — ") + nameOf(log)
                                                                      + QStringLiteral(" sẽ KHÔNG bị trừ ") + dutyMoneyText(kDutyMissPenalty)
                                                                      + QStringLiteral("đ nữa."))}});
    }
    return out;
}

void DutyReportState::excuse(const QString &logId, const QString &reason)
{
    const QString trimmed = reason.trimmed();
    if (!m_container || !m_logsKey || trimmed.isEmpty())
        return;
    // Only a duty still awaiting review can be excused; an id that has left the list since the
    // dialog opened does nothing.
    for (const DutyRosterLog &log : std::as_const(m_stats.missedAwaitingReview))
        if (log.id() == logId) {
            runExcuse(logId, trimmed, log.dutyDate(), *m_logsKey);
            return;
        }
}

// All arguments are copies, because the logs and the period on screen may be replaced while the
// call is waiting.
QCoro::Task<> DutyReportState::runExcuse(QString logId, QString reason, QDateTime dutyDate, DutyLogRange key)
{
    QPointer<DutyReportState> self(this);
    std::shared_ptr<DutyFeatureActions> actions = m_container->read(dutyRosterActionsProvider);
    const QString code = co_await actions->excuseMissed(logId, reason);
    // The page may be closed during the wait; nothing of this object may be used before this
    // check.
    if (!self)
        co_return;
    if (code == QLatin1String("ok")) {
        Q_EMIT finished(QStringLiteral("Đã miễn phạt buổi ") + dutyDate.toLocalTime().date().toString(kReportDay) + QLatin1Char('.'), false);
        // Invalidates the logs of the period in which the excuse began, even if the page has moved
        // to another since. The list of missed duties is not edited here; it changes when new logs
        // arrive.
        m_container->invalidate(dutyRosterLogsInRangeProvider(key));
    } else {
        Q_EMIT finished(dutyRosterErrorText(code), true);
    }
}

} // namespace kv
