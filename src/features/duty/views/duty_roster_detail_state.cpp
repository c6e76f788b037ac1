/*
 * Turns one duty roster and the facts around it into what the detail page shows, and runs the
 * page's writes. Provider listeners store their latest values in members and then call rebuild(),
 * which hands them to buildDutyDetailView and emits changed(); the QVariantList getters reshape
 * the stored view for QML. Listening starts once both a container and a roster id are present,
 * whichever comes first. Review, restore and roster cancelling run as coroutines that answer
 * through finished(), while choosing days to cancel ends in cancelRangeChosen() and writes nothing
 * here.
 */
#include "features/duty/views/duty_roster_detail_state.h"

#include "features/duty/actions/duty_feature_actions.h"
#include "features/duty/pickers/duty_cadence.h"
#include "providers/current_user.h"
#include "providers/profiles_providers.h"
#include "utils/calendar_days.h"
#include "utils/clock.h"
#include "views/provider_watch.h"
#include "widgets/dialog_controller.h"

#include <QPointer>
#include <QQmlEngine>

#include <algorithm>

namespace kv {

namespace {

const QString kDay = QStringLiteral("dd/MM/yyyy");

// The answer code that the run* coroutines take as success; any other code is turned into an error
// text.
QString ok()
{
    return QStringLiteral("ok");
}

} // namespace

// Takes the moment as f.now instead of reading the clock, so the same facts give the same view for
// a given time zone. Both role flags need a non-empty f.me: without that test, a roster whose
// creator id is empty would make a signed-out user its manager.
DutyDetailView buildDutyDetailView(const DutyDetailFacts &f)
{
    DutyDetailView v;
    const DutyRoster &r = f.roster;
    v.active = r.isActive();
    v.manager = !f.me.isEmpty() && f.me == r.createdBy();
    v.member = !f.me.isEmpty() && r.memberIds().contains(f.me);
    const QDate today = localDay(f.now);

    v.cadence = dutyCadenceSummary(DutyCadence(r.startDate(), readNotifyTime(r.notifyTime())));
    v.info.append({QStringLiteral("Chu kỳ"), v.cadence});
    // A missing location and one made of spaces both end up empty here, and the row is left out.
    // The description below is treated the same way, while the cadence and manager rows are
    // present for any roster.
    const QString location = r.location().value_or(QString()).trimmed();
    if (!location.isEmpty())
        v.info.append({QStringLiteral("Địa điểm"), location});
    v.info.append({QStringLiteral("Quản lý"), r.creator() ? r.creator()->displayName() : QStringLiteral("Không rõ")});
    const QString description = r.description().value_or(QString()).trimmed();
    if (!description.isEmpty())
        v.info.append({QStringLiteral("Mô tả"), description});

    // Who is on duty today once the overrides are applied, which may differ from the person the
    // weekday plan names. The chips below compare the two.
    const std::optional<QString> todayAssignee = r.resolveAssignee(f.now, f.overrides);
    // Weekdays follow Qt's numbering, 1 for Monday to 6 for Saturday. Sunday (7) gets no chip, so
    // on a Sunday no chip is marked as today.
    for (int weekday = 1; weekday <= 6; ++weekday) {
        DutyWeekdayChip chip;
        chip.weekday = weekday;
        const QString assignee = r.weekdayAssignees().value(weekday);
        chip.assigned = !assignee.isEmpty();
        if (chip.assigned) {
            // An assignee whose profile is not in the map, for instance before the profiles
            // arrive, still counts as assigned and gets the generic name and no avatar.
            const auto it = f.profiles.constFind(assignee);
            chip.name = it != f.profiles.cend() ? it->displayName() : QStringLiteral("Thành viên");
            if (it != f.profiles.cend())
                chip.avatarUrl = it->avatarUrl().value_or(QString());
        }
        // The weekday alone is not enough: today's resolved assignee must also be the planned one.
        // If Wednesday is planned for An but an override gives today to Bình, An's Wednesday chip
        // stays unmarked. An empty todayAssignee equals no assignee, so a day without duty marks
        // nothing.
        chip.today = chip.assigned && today.dayOfWeek() == weekday && todayAssignee == assignee;
        chip.label = dutyWeekdayLabel(weekday) + QStringLiteral(": ") + (chip.assigned ? chip.name : QStringLiteral("Chưa gán"))
                     + (chip.today ? QStringLiteral(" · hôm nay") : QString());
        v.chips.append(chip);
    }

    if (v.manager) {
        // Both ends count, which makes a window of 14 days: with today on 20 March, logs from 7
        // March to 20 March pass. The logs are tested again here because f.recentLogs may reach
        // beyond the window.
        const QDate from = shiftDays(today, -13);
        for (const DutyRosterLog &log : f.recentLogs) {
            const QDate day = localDay(log.dutyDate());
            if (day < from || day > today)
                continue;
            // Logs in other states need no decision from the manager and stay out of the list.
            if (log.status() == DutyLogStatus::kPending || log.status() == DutyLogStatus::kDoneReported)
                v.reviews.append(log);
        }
        // Newest first; the stable sort keeps logs with equal duty dates in the order they came
        // in, so rows do not swap places between rebuilds.
        std::stable_sort(v.reviews.begin(), v.reviews.end(),
                         [](const DutyRosterLog &a, const DutyRosterLog &b) { return a.dutyDate() > b.dutyDate(); });
    }
    if (v.manager && v.active) {
        // The end is exclusive, so today and the 29 days after it are covered: from 1 March the
        // last day taken is 30 March.
        const QDate end = shiftDays(today, 30);
        // An override entry without a value marks a cancelled day; one with a value names a person
        // and is skipped.
        for (auto it = f.overrides.cbegin(); it != f.overrides.cend(); ++it)
            if (!it.value() && it.key() >= today && it.key() < end)
                v.cancelledAhead.append(it.key());
        std::sort(v.cancelledAhead.begin(), v.cancelledAhead.end());
    }
    v.showSwap = v.active && v.member;
    v.showEdit = v.manager && v.active;
    v.showCancelDays = v.manager && v.active;
    // Follows the access provider's answer by itself, so unlike the other actions it can show on
    // an inactive roster or to someone who is neither manager nor member.
    v.showReport = f.reportAccess;
    v.showCancelRoster = v.manager && v.active;
    return v;
}

// Any status other than kDoneReported reads as not yet confirmed. For rows from
// buildDutyDetailView that means kPending, since its filter lets just these two through.
QString dutyReviewSubtitle(const DutyRosterLog &log)
{
    return log.dutyDate().toLocalTime().date().toString(kDay)
           + (log.status() == DutyLogStatus::kDoneReported ? QStringLiteral(" · đã tự báo hoàn thành")
                                                            : QStringLiteral(" · chưa xác nhận"));
}

DutyRosterDetailState::DutyRosterDetailState(QObject *parent) : QObject(parent) {}

// QML calls this after the initial property bindings are set, so rosterId is normally known by the
// time the container is attached. With no provider scope, attach() gets null and does nothing.
void DutyRosterDetailState::componentComplete()
{
    ProviderScope *scope = ProviderWatch::scopeOf(qmlEngine(this));
    attach(scope ? &scope->container() : nullptr);
}

// The first container wins; null and later calls are ignored. The pointer is not owned, so the
// container has to outlive this object's use of it.
void DutyRosterDetailState::attach(ProviderContainer *container)
{
    if (!container || m_container)
        return;
    m_container = container;
    subscribe();
}

// Switches the page to another roster. The old subscriptions must go before subscribe() runs,
// because it returns early while m_subs holds anything, and the page would stay on the old
// roster's providers.
void DutyRosterDetailState::setRosterId(const QString &id)
{
    if (id == m_rosterId)
        return;
    m_rosterId = id;
    m_subs.clear();
    m_status = Loading;
    m_roster.reset();
    Q_EMIT rosterIdChanged();
    subscribe();
    Q_EMIT changed();
}

// Called from both attach() and setRosterId(), and does its work in whichever call completes the
// pair of container and id. The test on m_subs keeps a second call from registering the listeners
// twice.
void DutyRosterDetailState::subscribe()
{
    if (!m_container || m_rosterId.isEmpty() || !m_subs.empty())
        return;
    // The listeners hold a guarded pointer, which turns null when this object is destroyed, so a
    // late callback returns without touching it.
    QPointer<DutyRosterDetailState> self(this);
    using RosterValue = AsyncValue<std::optional<DutyRoster>>;
    m_subs.push_back(m_container->listen<RosterValue>(dutyRosterDetailProvider(m_rosterId), [self](const auto &v) {
        if (!self)
            return;
        if (!v || v->isLoading()) {
            // A reload keeps what is on screen.
            if (!self->m_roster)
                self->m_status = Loading;
        } else if (v->hasError()) {
            // Unlike a reload, an error drops the roster, and rebuild() then clears the view
            // instead of leaving old data under a failed status.
            self->m_status = Failed;
            self->m_roster.reset();
        } else {
            // A successful answer can still hold no roster; that is Missing, which the page can
            // tell apart from Failed.
            self->m_roster = v->value();
            self->m_status = self->m_roster ? Loaded : Missing;
        }
        self->rebuild();
    }, true));
    m_subs.push_back(m_container->listen<QString>(currentUserIdProvider, [self](const auto &v) {
        if (!self)
            return;
        self->m_me = v ? *v : QString();
        self->rebuild();
    }, true));
    m_subs.push_back(m_container->listen<AsyncValue<QList<Profile>>>(allProfilesProvider, [self](const auto &v) {
        if (!self)
            return;
        // With no list to read, the profiles known so far are kept, so names do not fall back to
        // the generic one during a reload.
        if (const QList<Profile> *list = asyncData(v)) {
            self->m_profiles.clear();
            for (const Profile &p : *list)
                self->m_profiles.insert(p.id(), p);
        }
        self->rebuild();
    }, true));
    m_subs.push_back(m_container->listen<AsyncValue<DutyOverrides>>(dutyRosterOverridesProvider(m_rosterId), [self](const auto &v) {
        if (!self)
            return;
        const DutyOverrides *o = asyncData(v);
        // While loading without data the old overrides stay, so the chips do not flicker. An error
        // or a null value clears them. The logs listener below uses the same test.
        if (o || !v || !v->isLoading())
            self->m_overrides = o ? *o : DutyOverrides();
        self->rebuild();
    }, true));
    const QDate today = localDay(clock().now());
    // These 13 days back must match the review window in buildDutyDetailView: a shorter range here
    // would leave days missing from that list without any error.
    const DutyLogRange recent{startOfDay(shiftDays(today, -13)), m_rosterId, startOfDay(today)};
    m_subs.push_back(m_container->listen<AsyncValue<QList<DutyRosterLog>>>(dutyRosterLogsInRangeProvider(recent), [self](const auto &v) {
        if (!self)
            return;
        const QList<DutyRosterLog> *logs = asyncData(v);
        if (logs || !v || !v->isLoading())
            self->m_logs = logs ? *logs : QList<DutyRosterLog>();
        self->rebuild();
    }, true));
    m_subs.push_back(m_container->listen<AsyncValue<bool>>(myDutyReportAccessProvider(m_rosterId), [self](const auto &v) {
        if (!self)
            return;
        // Nothing is kept from before here: unless there is data and it is true, access is false
        // and the report action stays hidden.
        const bool *access = asyncData(v);
        self->m_reportAccess = access && *access;
        self->rebuild();
    }, true));
}

// Derives the whole view anew from the stored members, so no listener has to patch parts of it.
// The braces fill DutyDetailFacts by position and must follow its field order. The clock is read
// on each call, so "today" moves on with the next rebuild after midnight.
void DutyRosterDetailState::rebuild()
{
    if (m_roster)
        m_view = buildDutyDetailView({*m_roster, m_me, m_profiles, m_overrides, m_logs, m_reportAccess, clock().now()});
    else
        m_view = DutyDetailView();
    Q_EMIT changed();
}

QVariantList DutyRosterDetailState::infoRows() const
{
    // Keyed by the exact labels buildDutyDetailView writes. A label changed in one place alone
    // still shows its row, but with an empty icon name.
    static const QHash<QString, QString> icons{{QStringLiteral("Chu kỳ"), QStringLiteral("sync")},
                                               {QStringLiteral("Địa điểm"), QStringLiteral("pin")},
                                               {QStringLiteral("Quản lý"), QStringLiteral("person")},
                                               {QStringLiteral("Mô tả"), QStringLiteral("file-document")}};
    QVariantList out;
    for (const auto &[label, value] : m_view.info)
        out.append(QVariantMap{{QStringLiteral("icon"), icons.value(label)},
                               {QStringLiteral("label"), label},
                               {QStringLiteral("value"), value}});
    return out;
}

QVariantList DutyRosterDetailState::chips() const
{
    QVariantList out;
    for (const DutyWeekdayChip &c : m_view.chips)
        out.append(QVariantMap{{QStringLiteral("label"), c.label},
                               {QStringLiteral("today"), c.today},
                               {QStringLiteral("assigned"), c.assigned},
                               {QStringLiteral("name"), c.name},
                               {QStringLiteral("avatarUrl"), c.avatarUrl}});
    return out;
}

QVariantList DutyRosterDetailState::reviews() const
{
    QVariantList out;
    for (const DutyRosterLog &log : m_view.reviews) {
        // Names come from the person carried by the log itself, not from m_profiles; a log without
        // one gets the generic name.
        const auto &who = log.assignee();
        out.append(QVariantMap{{QStringLiteral("id"), log.id()},
                               {QStringLiteral("name"), who ? who->displayName() : QStringLiteral("Thành viên")},
                               {QStringLiteral("avatarUrl"), who ? who->avatarUrl().value_or(QString()) : QString()},
                               {QStringLiteral("subtitle"), dutyReviewSubtitle(log)}});
    }
    return out;
}

QVariantList DutyRosterDetailState::cancelledDays() const
{
    QVariantList out;
    // The date goes out as the start of the day, a QDateTime, which is also the type restoreDay()
    // takes.
    for (const QDate &d : m_view.cancelledAhead)
        out.append(QVariantMap{{QStringLiteral("date"), startOfDay(d)}, {QStringLiteral("text"), d.toString(kDay)}});
    return out;
}

void DutyRosterDetailState::review(const QString &logId, bool done)
{
    if (m_container && !logId.isEmpty())
        runReview(logId, done);
}

// The arguments are taken by value because the coroutine outlives the caller's references once it
// suspends. A QCoro task starts at once and keeps running when the returned handle is dropped, as
// review() does.
QCoro::Task<> DutyRosterDetailState::runReview(QString logId, bool done)
{
    QPointer<DutyRosterDetailState> self(this);
    ProviderContainer *container = m_container;
    // The shared pointer keeps the actions object alive across the co_await.
    std::shared_ptr<DutyFeatureActions> actions = container->read(dutyRosterActionsProvider);
    const std::optional<QString> noMessage;
    const QString code = co_await actions->reviewCompletion(logId, done, noMessage);
    // The page may have been closed during the wait; past this point members may be used just
    // because self is still set.
    if (!self)
        co_return;
    if (code == ok()) {
        // Invalidates the whole family, not one range, so any view that shows this log under
        // another range reads it again, as does this page's own list.
        m_container->invalidateFamily(dutyRosterLogsInRangeProvider);
        Q_EMIT finished(done ? QStringLiteral("Đã đánh dấu hoàn thành.") : QStringLiteral("Đã đánh dấu chưa hoàn thành."),
                        false, false);
    } else {
        Q_EMIT finished(dutyRosterErrorText(code), true, false);
    }
}

// Uses the id of the loaded roster, so nothing is sent while the page has none.
void DutyRosterDetailState::restoreDay(const QDateTime &day)
{
    if (m_container && m_roster && day.isValid())
        runRestore(m_roster->id(), day);
}

QCoro::Task<> DutyRosterDetailState::runRestore(QString rosterId, QDateTime day)
{
    QPointer<DutyRosterDetailState> self(this);
    std::shared_ptr<DutyFeatureActions> actions = m_container->read(dutyRosterActionsProvider);
    const QString code = co_await actions->managerRestoreShift(rosterId, day);
    if (!self)
        co_return;
    if (code == ok())
        Q_EMIT finished(QStringLiteral("Đã khôi phục lịch trực."), false, false);
    else
        Q_EMIT finished(dutyRosterErrorText(code), true, false);
}

// The flag is checked again here, so a call from QML cannot skip the rule that the user manages an
// active roster.
void DutyRosterDetailState::askCancelRoster()
{
    if (!m_roster || !m_view.showCancelRoster)
        return;
    ConfirmOptions options;
    options.destructive = true;
    options.icon = QStringLiteral("delete");
    const QString message = QStringLiteral("\"") + m_roster->title()
                            + QStringLiteral("\" sẽ ngừng nhắc mọi người. Người tham gia sẽ nhận được thông báo.");
    QPointer<DutyRosterDetailState> self(this);
    // The id is fixed when the question is asked. If the page moves to another roster while the
    // dialog is open, a yes still cancels the one named in the message.
    const QString id = m_roster->id();
    DialogController::instance()->showAppConfirm(QStringLiteral("Huỷ lịch trực"), message, QStringLiteral("Huỷ lịch trực?"),
                                                 options, [self, id](bool yes) {
                                                     if (self && yes && self->m_container)
                                                         self->runCancelRoster(id);
                                                 });
}

// Success is the one outcome in which finished() asks the page to leave; a refusal keeps it open
// with the error text.
QCoro::Task<> DutyRosterDetailState::runCancelRoster(QString rosterId)
{
    QPointer<DutyRosterDetailState> self(this);
    std::shared_ptr<DutyFeatureActions> actions = m_container->read(dutyRosterActionsProvider);
    const QString code = co_await actions->cancelRoster(rosterId);
    if (!self)
        co_return;
    if (code == ok())
        Q_EMIT finished(QStringLiteral("Đã huỷ lịch trực."), false, true);
    else
        Q_EMIT finished(dutyRosterErrorText(code), true, false);
}

AppDateRangePickerArgs DutyRosterDetailState::cancelRangeArgs(QDate today)
{
    AppDateRangePickerArgs args;
    args.title = QStringLiteral("Chọn ngày huỷ trực");
    args.firstDate = startOfDay(QDate(today.year() - 1, 1, 1));
    args.initialRange = DateRange{startOfDay(today), startOfDay(today)};
    // Ranges include both ends, so seven days are today plus 6: from 10 March the preset ends on
    // 16 March.
    args.presets = {CalendarPreset{QStringLiteral("today"), QStringLiteral("Hôm nay"), DateRange{startOfDay(today), startOfDay(today)}},
                    CalendarPreset{QStringLiteral("7d"), QStringLiteral("7 ngày tới"),
                                   DateRange{startOfDay(today), startOfDay(shiftDays(today, 6))}}};
    return args;
}

void DutyRosterDetailState::pickCancelRange(QQuickItem *context)
{
    if (!m_roster || !m_view.showCancelDays)
        return;
    QPointer<DutyRosterDetailState> self(this);
    DatePickers::instance()->showAppDateRangePicker(context, cancelRangeArgs(localDay(clock().now())),
                                                    [self](std::optional<CalendarRangeResult> result) {
                                                        if (self)
                                                            self->takeCancelRange(result);
                                                    });
}

// The roster is tested again because it may have been dropped by an error while the picker was
// open. Both ends are brought to the start of their local day, so a time of day in the picker's
// answer does not reach the reason sheet.
void DutyRosterDetailState::takeCancelRange(const std::optional<CalendarRangeResult> &result)
{
    if (!result || !result->range || !m_roster)
        return;
    Q_EMIT cancelRangeChosen(startOfDay(localDay(result->range->start)), startOfDay(localDay(result->range->end)));
}

} // namespace kv
