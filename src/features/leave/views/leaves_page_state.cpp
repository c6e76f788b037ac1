/*
 * Holds the loaded leave requests and derives four filtered tabs from them for QML. Subscriptions
 * supply the list, the user's id and the board flag; they and the changes of query or date filter
 * lead to refilter, which rebuilds the tabs and emits changed. Sections are not stored: they are
 * worked out from a tab whenever its items are read. Reloading only invalidates the list provider,
 * and the list subscription then settles the status, so refresh and retry do nothing before attach
 * has supplied a container.
 */
#include "features/leave/views/leaves_page_state.h"

#include "features/leave/pickers/leave_type_icons.h"
#include "features/leave/providers/leave_providers.h"
#include "providers/app_visibility.h"
#include "providers/current_user.h"
#include "providers/profiles_providers.h"
#include "utils/calendar_days.h"
#include "utils/clock.h"
#include "utils/text/vn_search.h"
#include "views/provider_watch.h"

#include <QPointer>
#include <QQmlEngine>

namespace kv {

namespace {

int toneOf(const QString &status)
{
    if (status == LeaveStatus::kApproved)
        return 0;
    if (status == LeaveStatus::kRejected)
        return 1;
    if (status == LeaveStatus::kCancelled)
        return 2;
    // Whatever is not one of the three statuses above lands here, an unknown status as well as a
    // pending one.
    return 3;
}

// These ids tie filterPickerArgs to takeFilterResult: the picker is given them with its presets,
// and the answer is looked up by the same strings.
const QString kAll = QStringLiteral("all");
const QString kToday = QStringLiteral("today");
const QString kWeek = QStringLiteral("week");
const QString kMonth = QStringLiteral("month");

} // namespace

LeavesPageState::LeavesPageState(QObject *parent) : QObject(parent) {}

void LeavesPageState::componentComplete()
{
    ProviderScope *scope = ProviderWatch::scopeOf(qmlEngine(this));
    attach(scope ? &scope->container() : nullptr);
}

void LeavesPageState::attach(ProviderContainer *container)
{
    // Only the first container is taken, which also keeps the visibility signal below from being
    // connected twice.
    if (!container || m_container)
        return;
    m_container = container;
    subscribe();
    // Decisions made elsewhere (a chat card, another device) show when the user comes back to the window.
    AppVisibilitySource *source = &appVisibilitySource();
    connect(source, &AppVisibilitySource::lifecycleStateChanged, this, [this, source] {
        if (source->lifecycleState() == AppLifecycleState::resumed)
            refresh();
    });
}

void LeavesPageState::subscribe()
{
    QPointer<LeavesPageState> self(this);
    using ListValue = AsyncValue<QList<LeaveRequest>>;
    m_subs.push_back(m_container->listen<ListValue>(myLeavesProvider, [self](const auto &v) {
        if (!self)
            return;
        if (!v || v->isLoading()) {
            // A reload keeps the list on screen; the first load and "Thử lại" show the spinner.
            if (self->m_refreshing && self->m_status == Ready)
                return;
            self->m_status = Loading;
        } else if (v->hasError()) {
            // The flag must fall on failure too, otherwise refresh would return early from then
            // on.
            self->m_refreshing = false;
            self->m_status = Failed;
        } else {
            self->m_refreshing = false;
            self->takeRequests(v->value());
            // takeRequests has already refiltered and emitted, so falling through would do both
            // twice.
            return;
        }
        self->refilter();
    }, true));
    m_subs.push_back(m_container->listen<QString>(currentUserIdProvider, [self](const auto &v) {
        if (!self)
            return;
        self->m_me = v ? *v : QString();
        // The tabs do not depend on the user's id, but the sections do; the signal from refilter
        // makes QML read them again.
        self->refilter();
    }, true));
    m_subs.push_back(m_container->listen<AsyncValue<bool>>(isBoardMemberProvider, [self](const auto &v) {
        if (!self)
            return;
        const bool *board = asyncData(v);
        // Without data the user counts as not being a board member.
        self->m_board = board && *board;
        self->refilter();
    }, true));
}

void LeavesPageState::takeRequests(const QList<LeaveRequest> &requests)
{
    m_status = Ready;
    m_all = requests;
    // m_searchTexts runs parallel to m_all by index, and refilter reads both at the same position,
    // so the two must be replaced together before it runs.
    m_searchTexts.clear();
    m_searchTexts.reserve(m_all.size());
    for (const LeaveRequest &r : std::as_const(m_all))
        m_searchTexts.append(leaveSearchText(r));
    refilter();
}

void LeavesPageState::refilter()
{
    // The span is computed from the current local day on each run, so after midnight the today
    // filter moves on at the next refilter, not by itself.
    const std::optional<LeaveSpan> span = leaveFilterSpan(m_filter, m_custom, localDay(clock().now()));
    for (QList<LeaveRequest> &tab : m_tabs)
        tab.clear();
    for (int i = 0; i < m_all.size(); ++i) {
        const LeaveRequest &r = m_all.at(i);
        if (!m_query.isEmpty() && !m_searchTexts.at(i).contains(m_query))
            continue;
        if (!leaveOverlaps(r, span))
            continue;
        // There is no break after a match: a request may belong to several tabs and is then
        // counted in each.
        for (int tab = 0; tab < 4; ++tab)
            if (leaveInTab(r, tab))
                m_tabs[tab].append(r);
    }
    Q_EMIT changed();
}

QVariantList LeavesPageState::tabs() const
{
    QVariantList out;
    for (int tab = 0; tab < 4; ++tab)
        out.append(QVariantMap{{QStringLiteral("count"), m_tabs[tab].size()}, {QStringLiteral("items"), tabItems(tab)}});
    return out;
}

void LeavesPageState::setCurrentTab(int tab)
{
    if (tab < 0 || tab > 3 || tab == m_currentTab)
        return;
    m_currentTab = tab;
    Q_EMIT changed();
}

QVariantList LeavesPageState::items() const
{
    return tabItems(m_currentTab);
}

QVariantList LeavesPageState::tabItems(int tab) const
{
    // The tab must be 0 to 3, since it indexes the arrays directly. Section rows are positions in
    // this very list, so they must not be applied to m_all or to another tab.
    const QList<LeaveRequest> &requests = m_tabs[tab];
    QVariantList items;
    for (const LeaveSection &s : leaveSections(requests, m_me, m_board, tab)) {
        // A collapsed section still yields its header with the full count, so three hidden rows
        // show as "label (3)".
        const bool collapsed = m_collapsed[tab].contains(s.label);
        items.append(QVariantMap{{QStringLiteral("isHeader"), true},
                                 {QStringLiteral("label"), s.label},
                                 {QStringLiteral("header"), QString(s.label + QStringLiteral(" (") + QString::number(s.rows.size()) + QLatin1Char(')'))},
                                 {QStringLiteral("collapsed"), collapsed}});
        if (!collapsed)
            for (int i : s.rows) {
                const LeaveRequest &r = requests.at(i);
                // When the request carries no profile for the person, a general word stands in for
                // the name.
                const QString person = s.namesRequester
                                           ? QStringLiteral("Người xin: ") + (r.requester() ? r.requester()->displayName() : QStringLiteral("Nhân sự"))
                                           : QStringLiteral("Duyệt: ") + (r.approver() ? r.approver()->displayName() : QStringLiteral("Người duyệt"));
                items.append(QVariantMap{{QStringLiteral("isHeader"), false},
                                         {QStringLiteral("id"), r.id()},
                                         {QStringLiteral("typeLabel"), r.typeLabel()},
                                         {QStringLiteral("typeIcon"), leaveTypeIcon(r.type())},
                                         {QStringLiteral("range"), r.rangeText()},
                                         {QStringLiteral("person"), person},
                                         {QStringLiteral("statusLabel"), r.statusLabel()},
                                         {QStringLiteral("tone"), toneOf(r.status())}});
            }
    }
    return items;
}

QList<QPair<QString, QStringList>> LeavesPageState::sectionIds(int tab) const
{
    QList<QPair<QString, QStringList>> out;
    if (tab < 0 || tab > 3)
        return out;
    for (const LeaveSection &s : leaveSections(m_tabs[tab], m_me, m_board, tab)) {
        QStringList ids;
        for (int i : s.rows)
            ids.append(m_tabs[tab].at(i).id());
        out.append({s.label, ids});
    }
    return out;
}

void LeavesPageState::setSearchText(const QString &text)
{
    const QString query = normalizeVn(text.trimmed());
    if (query == m_query)
        return;
    m_query = query;
    refilter();
}

void LeavesPageState::toggleSection(int tab, const QString &label)
{
    if (tab < 0 || tab > 3)
        return;
    // remove returns false when the label was absent, which makes this pair a toggle. The state is
    // kept by tab and label, so it survives a reload as long as the label stays the same. The tabs
    // themselves need no refilter.
    if (!m_collapsed[tab].remove(label))
        m_collapsed[tab].insert(label);
    Q_EMIT changed();
}

void LeavesPageState::clearFilter()
{
    m_filter = LeaveDateFilter::All;
    // The custom range goes together with the filter; left behind, it would still be handed to the
    // picker as its initial range.
    m_custom.reset();
    refilter();
}

bool LeavesPageState::empty() const
{
    return leaveSections(m_tabs[m_currentTab], m_me, m_board, m_currentTab).isEmpty();
}

void LeavesPageState::refresh()
{
    // A first load or a running refresh is left to finish. After a failure the call goes through,
    // and since the status is not Ready the loading value then moves it to Loading.
    if (!m_container || m_refreshing || m_status == Loading)
        return;
    // The flag has to be up before the provider is invalidated, because the list callback tests it
    // when the loading value arrives.
    m_refreshing = true;
    Q_EMIT changed();
    m_container->invalidate(myLeavesProvider);
}

void LeavesPageState::retry()
{
    // m_refreshing is left alone here, so the loading value sets the status to Loading even if a
    // list was on screen.
    if (m_container)
        m_container->invalidate(myLeavesProvider);
}

AppDateRangePickerArgs LeavesPageState::filterPickerArgs() const
{
    const QDate today = localDay(clock().now());
    // Qt counts Monday as 1 and Sunday as 7, so a Wednesday goes back 1 - 3 = -2 days and a Sunday
    // goes back 6.
    const QDate monday = shiftDays(today, 1 - today.dayOfWeek());
    const QDate first = firstOfMonth(today);
    AppDateRangePickerArgs args;
    args.title = QStringLiteral("Lọc theo thời gian");
    // The picker reaches from three years back to two years ahead in whole years: in 2025, from 1
    // January 2022 to 31 December 2027.
    args.firstDate = startOfDay(QDate(today.year() - 3, 1, 1));
    args.lastDate = startOfDay(QDate(today.year() + 2, 12, 31));
    if (m_custom)
        args.initialRange = DateRange{startOfDay(m_custom->start), startOfDay(m_custom->end)};
    switch (m_filter) {
    case LeaveDateFilter::All: args.initialPresetId = kAll; break;
    case LeaveDateFilter::Today: args.initialPresetId = kToday; break;
    case LeaveDateFilter::ThisWeek: args.initialPresetId = kWeek; break;
    case LeaveDateFilter::ThisMonth: args.initialPresetId = kMonth; break;
    // No preset is marked for a custom filter; the initial range set above shows the choice
    // instead.
    case LeaveDateFilter::Custom: break;
    }
    // Ranges include both ends. The month ends on the day before the next month's first, so
    // February 2024 gives 1 March less one day, the 29th.
    args.presets = {CalendarPreset{kAll, QStringLiteral("Tất cả"), std::nullopt},
                    CalendarPreset{kToday, QStringLiteral("Hôm nay"), DateRange{startOfDay(today), startOfDay(today)}},
                    CalendarPreset{kWeek, QStringLiteral("Tuần này"), DateRange{startOfDay(monday), startOfDay(shiftDays(monday, 6))}},
                    CalendarPreset{kMonth, QStringLiteral("Tháng này"),
                                   DateRange{startOfDay(first), startOfDay(shiftDays(first.addMonths(1), -1))}}};
    return args;
}

void LeavesPageState::pickDateFilter(QQuickItem *context)
{
    // The answer comes later, when the page may already be gone, hence the guarded pointer.
    QPointer<LeavesPageState> self(this);
    DatePickers::instance()->showAppDateRangePicker(context, filterPickerArgs(), [self](std::optional<CalendarRangeResult> r) {
        if (self)
            self->takeFilterResult(r);
    });
}

void LeavesPageState::takeFilterResult(const std::optional<CalendarRangeResult> &result)
{
    if (!result)
        return;
    static const QHash<QString, LeaveDateFilter> presets{{kAll, LeaveDateFilter::All},
                                                         {kToday, LeaveDateFilter::Today},
                                                         {kWeek, LeaveDateFilter::ThisWeek},
                                                         {kMonth, LeaveDateFilter::ThisMonth}};
    // The preset is tested before the range, so an answer holding both is stored as the preset and
    // keeps following the current date instead of being frozen to fixed days.
    if (result->presetId && presets.contains(*result->presetId)) {
        m_filter = presets.value(*result->presetId);
        m_custom.reset();
    } else if (result->range) {
        m_filter = LeaveDateFilter::Custom;
        m_custom = LeaveDayRange{localDay(result->range->start), localDay(result->range->end)};
    } else {
        // An answer with neither a known preset nor a range keeps the current filter and emits
        // nothing.
        return;
    }
    refilter();
}

} // namespace kv
