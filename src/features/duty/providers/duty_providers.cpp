/*
 * Loads the duty roster, its overrides, its logs and the viewer's report access, and combines them
 * into the marks a calendar shows. The coroutines return a result, the providers wrap it as an
 * async value, and the two mark providers join those values through markOf. A mark is built from
 * what has loaded so far and rebuilt as more arrives. Everything is matched by local calendar day,
 * so dates are reduced to days before they are compared or sent.
 */
#include "features/duty/providers/duty_providers.h"

#include "providers/backend_errors.h"
#include "models/wire_time.h"
#include "providers/current_user.h"
#include "services/backend/live_query.h"
#include "providers/profiles_providers.h"
#include "supabase/supabase_client.h"
#include "utils/calendar_days.h"

#include <QHash>
#include <QJsonArray>

#include <functional>

namespace kv {

namespace {

using supabase::PostgrestQuery;
using supabase::PostgrestResponse;

// Accepts text or a number, as the row readers do, and gives none when the value does not parse as
// a time.
std::optional<QDate> dayOf(const QJsonValue &v)
{
    QString text;
    if (v.isString())
        text = v.toString();
    else if (v.isDouble())
        text = QString::number(v.toDouble(), 'g', 17);
    const std::optional<QDateTime> t = parseWireTime(text);
    return t ? std::optional<QDate>(localDay(*t)) : std::nullopt;
}

// Queries are built outside the coroutines (GCC 12 and string literals there).
PostgrestQuery rosterQuery(const supabase::SupabaseClient &c, const std::optional<QString> &id)
{
    PostgrestQuery q = c.from(QStringLiteral("duty_rosters"));
    q.select(dutyRosterColumns());
    // An id selects that roster whatever its status; without one, the roster marked active is
    // asked for.
    if (id)
        q.eq(QStringLiteral("id"), *id);
    else
        q.eq(QStringLiteral("status"), QStringLiteral("active"));
    q.maybeSingle();
    return q;
}

PostgrestQuery overridesQuery(const supabase::SupabaseClient &c, const QString &rosterId)
{
    PostgrestQuery q = c.from(QStringLiteral("duty_roster_overrides"));
    q.select(QStringLiteral("duty_date, assignee_id")).eq(QStringLiteral("roster_id"), rosterId);
    return q;
}

PostgrestQuery logsQuery(const supabase::SupabaseClient &c, const DutyLogRange &range, bool datesOnly)
{
    PostgrestQuery q = c.from(QStringLiteral("duty_roster_logs"));
    // Both ends are inclusive and sent as plain days, so a range whose ends are equal covers that
    // one day. The short form leaves out the assignee's profile, which a set of dates does not
    // need.
    q.select(datesOnly ? QStringLiteral("duty_date")
                       : QStringLiteral("*, assignee:profiles!duty_roster_logs_assignee_id_fkey(id,display_name,avatar_url)"))
        .eq(QStringLiteral("roster_id"), range.rosterId)
        .gte(QStringLiteral("duty_date"), dutyDateText(range.from))
        .lte(QStringLiteral("duty_date"), dutyDateText(range.to));
    // Sorting is skipped for the dates alone, since they end up in an unordered set.
    if (!datesOnly)
        q.order(QStringLiteral("duty_date"), supabase::Order::Ascending);
    return q;
}

PostgrestQuery roleQuery(const supabase::SupabaseClient &c, const QString &userId)
{
    PostgrestQuery q = c.from(QStringLiteral("profiles"));
    q.select(QStringLiteral("role")).eq(QStringLiteral("id"), userId).maybeSingle();
    return q;
}

PostgrestQuery viewerQuery(const supabase::SupabaseClient &c, const QString &userId)
{
    PostgrestQuery q = c.from(QStringLiteral("duty_report_viewers"));
    q.select(QStringLiteral("user_id")).eq(QStringLiteral("user_id"), userId).eq(QStringLiteral("active"), true).maybeSingle();
    return q;
}

// The id is taken by value because a coroutine can outlive its caller's arguments; the copy lives
// in the coroutine frame across the wait.
QCoro::Task<Result<std::optional<DutyRoster>>> loadRoster(std::optional<QString> id)
{
    const supabase::SupabaseClient *c = supabase::supabaseClient();
    if (!c)
        co_return noBackendError();
    const PostgrestQuery q = rosterQuery(*c, id);
    const Result<PostgrestResponse> r = co_await q.execute();
    if (!r.ok()) {
        // An id the backend cannot read as one is answered as "no such roster", not as an error.
        // The overrides and log loads treat it the same way, with an empty result.
        if (isNotAnIdError(r.error()))
            co_return std::optional<DutyRoster>();
        co_return r.error();
    }
    const QJsonValue data = r.value().data;
    // No matching row is a successful answer holding none, which callers can tell apart from a
    // failed load.
    if (!data.isObject())
        co_return std::optional<DutyRoster>();
    Result<DutyRoster> roster = DutyRoster::fromJson(data.toObject());
    if (!roster.ok())
        co_return roster.error();
    co_return std::optional<DutyRoster>(std::move(roster).value());
}

QCoro::Task<Result<DutyOverrides>> loadOverrides(QString rosterId)
{
    const supabase::SupabaseClient *c = supabase::supabaseClient();
    if (!c)
        co_return noBackendError();
    const PostgrestQuery q = overridesQuery(*c, rosterId);
    const Result<PostgrestResponse> r = co_await q.execute();
    if (!r.ok()) {
        if (isNotAnIdError(r.error()))
            co_return DutyOverrides();
        co_return r.error();
    }
    // Override rows without a readable date are skipped, whereas one bad row fails a whole list of
    // logs.
    co_return readDutyOverrides(r.value().data);
}

QCoro::Task<Result<QList<DutyRosterLog>>> loadLogs(DutyLogRange range)
{
    const supabase::SupabaseClient *c = supabase::supabaseClient();
    if (!c)
        co_return noBackendError();
    const PostgrestQuery q = logsQuery(*c, range, false);
    const Result<PostgrestResponse> r = co_await q.execute();
    if (!r.ok()) {
        if (isNotAnIdError(r.error()))
            co_return QList<DutyRosterLog>();
        co_return r.error();
    }
    co_return readDutyRosterLogs(r.value().data);
}

QCoro::Task<Result<QSet<QDate>>> loadLoggedDays(DutyLogRange range)
{
    const supabase::SupabaseClient *c = supabase::supabaseClient();
    if (!c)
        co_return noBackendError();
    const PostgrestQuery q = logsQuery(*c, range, true);
    const Result<PostgrestResponse> r = co_await q.execute();
    if (!r.ok()) {
        if (isNotAnIdError(r.error()))
            co_return QSet<QDate>();
        co_return r.error();
    }
    co_return readLoggedDays(r.value().data);
}

// An administrator, else an active report viewer.
QCoro::Task<Result<bool>> loadAccess(QString userId)
{
    const supabase::SupabaseClient *c = supabase::supabaseClient();
    if (!c)
        co_return noBackendError();
    const PostgrestQuery role = roleQuery(*c, userId);
    const Result<PostgrestResponse> r = co_await role.execute();
    // A failed role read ends the check with an error and does not go on to the viewer list.
    if (!r.ok())
        co_return r.error();
    // A missing profile row converts to an empty object, whose role is empty text, so the check
    // moves on to the viewer list.
    if (r.value().data.toObject().value(QLatin1String("role")).toString() == QLatin1String("admin"))
        co_return true;
    const PostgrestQuery viewer = viewerQuery(*c, userId);
    const Result<PostgrestResponse> v = co_await viewer.execute();
    if (!v.ok())
        co_return v.error();
    // The query already filters on active viewers, so the presence of a row is the whole answer.
    co_return v.value().data.isObject();
}

// Returns the loading state at once while the load runs on. The load is not handed the Ref, so a
// provider watches what it depends on before calling this.
template<typename T>
std::shared_ptr<AsyncValue<T>> startLoad(Ref &ref, std::function<QCoro::Task<Result<T>>()> load)
{
    detail::runAsyncLoad<T>(ref, [load = std::move(load)](Ref &) { return load(); }, std::nullopt);
    return std::make_shared<AsyncValue<T>>(AsyncValue<T>::loading());
}

// The pointer leads into the shared value, so the caller must keep that shared pointer in a
// variable for as long as it uses the result. Loading and failed values both give null.
template<typename T>
const T *dataOf(const std::shared_ptr<AsyncValue<T>> &v)
{
    return v && v->state() == AsyncValue<T>::State::Data ? &v->value() : nullptr;
}

} // namespace

QString providerArgKey(const DutyLogRange &range)
{
    // The days alone would give two ranges with different times of day the same key, so the exact
    // milliseconds are added. The unit separator between the parts keeps them from running
    // together.
    return dutyDateText(range.from) + QChar(0x1f) + range.rosterId + QChar(0x1f) + dutyDateText(range.to)
           + QChar(0x1f) + QString::number(range.from.toMSecsSinceEpoch()) + QChar(0x1f)
           + QString::number(range.to.toMSecsSinceEpoch());
}

QString providerArgKey(const DutyMarkDay &day)
{
    return day.day.toString(Qt::ISODate);
}

QString providerArgKey(const DutyMarkRange &range)
{
    return range.first.toString(Qt::ISODate) + QChar(0x1f) + range.last.toString(Qt::ISODate);
}

QString dutyRosterColumns()
{
    // The aliases creator and weekday_assignments are the keys DutyRoster::fromJson reads;
    // renaming one here without the other would silently empty that field.
    return QStringLiteral("*, creator:profiles!duty_rosters_created_by_fkey(id,display_name,avatar_url), "
                          "weekday_assignments:duty_roster_weekday_assignments(weekday,assignee_id)");
}

DutyOverrides readDutyOverrides(const QJsonValue &rows)
{
    DutyOverrides out;
    const QJsonArray list = rows.toArray();
    for (const QJsonValue &row : list) {
        const QJsonObject r = row.toObject();
        const std::optional<QDate> day = dayOf(r.value(QLatin1String("duty_date")));
        if (!day)
            continue;
        const QJsonValue assignee = r.value(QLatin1String("assignee_id"));
        // An assignee that is not text, normally null, is stored as an entry holding none, which
        // cancels the day. Leaving the row out instead would give the day back to the rotation.
        out.insert(*day, assignee.isString() ? std::optional<QString>(assignee.toString()) : std::nullopt);
    }
    return out;
}

QSet<QDate> readLoggedDays(const QJsonValue &rows)
{
    QSet<QDate> out;
    const QJsonArray list = rows.toArray();
    for (const QJsonValue &row : list)
        if (const std::optional<QDate> day = dayOf(row.toObject().value(QLatin1String("duty_date"))))
            out.insert(*day);
    return out;
}

QString dutyDateText(const QDateTime &date)
{
    // The day is the local one, so an instant late in the evening UTC can give the next date east
    // of it.
    return localDay(date).toString(QStringLiteral("yyyy-MM-dd"));
}

const Provider<AsyncValue<std::optional<DutyRoster>>> activeDutyRosterProvider{
    QStringLiteral("activeDutyRosterProvider"), [](Ref &ref) {
        // The loader does not use the user id; watching it makes the roster load again when
        // another user signs in. The providers below do the same.
        ref.watch(currentUserIdProvider);
        return startLoad<std::optional<DutyRoster>>(ref, [] { return loadRoster(std::nullopt); });
    }};

const ProviderFamily<AsyncValue<std::optional<DutyRoster>>, QString> dutyRosterDetailProvider{
    QStringLiteral("dutyRosterDetailProvider"), [](Ref &ref, const QString &id) {
        ref.watch(currentUserIdProvider);
        // An open roster follows its row and, below, its changed days (a swap answered elsewhere).
        return liveLoad<std::optional<DutyRoster>>(ref, QStringLiteral("duty-roster-") + id,
                                                   {ChangeFeed{QStringLiteral("duty_rosters"), QStringLiteral("id=eq.") + id}},
                                                   [id] { return loadRoster(id); });
    }};

const ProviderFamily<AsyncValue<DutyOverrides>, QString> dutyRosterOverridesProvider{
    QStringLiteral("dutyRosterOverridesProvider"), [](Ref &ref, const QString &id) {
        ref.watch(currentUserIdProvider);
        // Overrides follow the change feed, filtered to this roster, so a swap or cancellation
        // reaches the marks without a manual refresh.
        return liveLoad<DutyOverrides>(ref, QStringLiteral("duty-overrides-") + id,
                                       {ChangeFeed{QStringLiteral("duty_roster_overrides"), QStringLiteral("roster_id=eq.") + id}},
                                       [id] { return loadOverrides(id); });
    }};

const ProviderFamily<AsyncValue<QList<DutyRosterLog>>, DutyLogRange> dutyRosterLogsInRangeProvider{
    QStringLiteral("dutyRosterLogsInRangeProvider"), [](Ref &ref, const DutyLogRange &range) {
        ref.watch(currentUserIdProvider);
        // Logs are loaded once per range and have no change feed of their own.
        return startLoad<QList<DutyRosterLog>>(ref, [range] { return loadLogs(range); });
    }};

const ProviderFamily<AsyncValue<QSet<QDate>>, DutyLogRange> dutyRosterLoggedDatesProvider{
    QStringLiteral("dutyRosterLoggedDatesProvider"), [](Ref &ref, const DutyLogRange &range) {
        ref.watch(currentUserIdProvider);
        return startLoad<QSet<QDate>>(ref, [range] { return loadLoggedDays(range); });
    }};

const ProviderFamily<AsyncValue<bool>, QString> myDutyReportAccessProvider{
    QStringLiteral("myDutyReportAccessProvider"), [](Ref &ref, const QString &rosterId) {
        const QString userId = *ref.watch(currentUserIdProvider);
        // Without a signed-in user the answer is a plain no, and no query is made.
        if (userId.isEmpty())
            return std::make_shared<AsyncValue<bool>>(AsyncValue<bool>::data(false));
        const std::shared_ptr<AsyncValue<std::optional<DutyRoster>>> roster = ref.watch(dutyRosterDetailProvider(rosterId));
        // Access stays loading until the roster is known, because its creator is granted access
        // without any query. A roster that failed to load falls through to the role and viewer
        // check.
        if (!roster || roster->isLoading())
            return std::make_shared<AsyncValue<bool>>(AsyncValue<bool>::loading());
        if (const std::optional<DutyRoster> *r = dataOf(roster); r && *r && (*r)->createdBy() == userId)
            return std::make_shared<AsyncValue<bool>>(AsyncValue<bool>::data(true));
        return startLoad<bool>(ref, [userId] { return loadAccess(userId); });
    }};

namespace {

// The mark of `day` on `roster` from the values read so far (an absent one counts as empty): none on
// days without duty, and on other people's days unless `mayReadReports` says the user may see them
// (asked only for those days).
std::optional<DutyDayMark> markOf(const DutyRoster &roster, QDate day, const DutyOverrides *overrides, const QString &me,
                                  const std::function<bool()> &mayReadReports, const QList<Profile> *profiles,
                                  const std::optional<QString> &logStatus)
{
    const QDateTime date = startOfDay(day);
    // The rotation decides whether a day can have a mark at all; the override then changes the
    // person or cancels the duty.
    const std::optional<QString> base = roster.assigneeForDate(date);
    if (!base)
        return std::nullopt;
    const std::optional<QString> resolved = roster.resolveAssignee(date, overrides ? *overrides : DutyOverrides());
    // A cancelled day keeps the rotation's person. If A has Mondays and an override holds none,
    // the mark names A with cancelled set, so A still sees it. If the override names B, the mark
    // is B's and not cancelled.
    const QString person = resolved.value_or(*base);
    // The person's own day is tested first, so the right to read reports is not asked for there.
    if (person != me && !mayReadReports())
        return std::nullopt;
    // This general name stands in while the profiles are loading or when none of them matches the
    // person.
    QString name = QStringLiteral("Thành viên");
    if (profiles)
        for (const Profile &p : *profiles)
            if (p.id() == person) {
                name = p.displayName();
                break;
            }
    return DutyDayMark{person, !resolved.has_value(), logStatus, name};
}

// The active roster when it has loaded, else null.
const DutyRoster *activeRoster(const std::shared_ptr<AsyncValue<std::optional<DutyRoster>>> &value)
{
    // The result points into the value passed in, which both callers hold in a local variable
    // while they use the roster.
    const std::optional<DutyRoster> *active = dataOf(value);
    return active && *active ? &**active : nullptr;
}

} // namespace

const ProviderFamily<std::optional<DutyDayMark>, DutyMarkDay> dutyDayMarkProvider{
    QStringLiteral("dutyDayMarkProvider"), [](Ref &ref, const DutyMarkDay &key) {
        using Mark = std::optional<DutyDayMark>;
        const auto activeValue = ref.watch(activeDutyRosterProvider);
        const DutyRoster *roster = activeRoster(activeValue);
        // Leaving here, before the other providers are watched, spares a day without duty the
        // reads of overrides, profiles and logs.
        if (!roster || !roster->assigneeForDate(startOfDay(key.day)))
            return std::make_shared<Mark>();
        const auto overridesValue = ref.watch(dutyRosterOverridesProvider(roster->id()));
        const QString me = *ref.watch(currentUserIdProvider);
        // The access provider is watched inside the callback, so only a day held by someone else
        // starts that check and depends on its answer.
        const auto mayReadReports = [&ref, roster] {
            const auto accessValue = ref.watch(myDutyReportAccessProvider(roster->id()));
            const bool *access = dataOf(accessValue);
            return access && *access;
        };
        const auto profilesValue = ref.watch(allProfilesProvider);
        const QDateTime date = startOfDay(key.day);
        std::optional<QString> logStatus;
        // The same day serves as both ends, which asks for the logs of that day alone. Until they
        // arrive the mark has no status.
        const auto logsValue = ref.watch(dutyRosterLogsInRangeProvider(DutyLogRange{date, roster->id(), date}));
        if (const QList<DutyRosterLog> *logs = dataOf(logsValue))
            if (!logs->isEmpty())
                logStatus = logs->first().status();
        return std::make_shared<Mark>(markOf(*roster, key.day, dataOf(overridesValue), me, mayReadReports, dataOf(profilesValue), logStatus));
    }};

const ProviderFamily<QMap<QDate, DutyDayMark>, DutyMarkRange> dutyRangeMarksProvider{
    QStringLiteral("dutyRangeMarksProvider"), [](Ref &ref, const DutyMarkRange &range) {
        auto out = std::make_shared<QMap<QDate, DutyDayMark>>();
        const auto activeValue = ref.watch(activeDutyRosterProvider);
        const DutyRoster *roster = activeRoster(activeValue);
        // An empty map is returned for an invalid or reversed range, so the day loop below runs
        // only between two real dates.
        if (!roster || !range.first.isValid() || !range.last.isValid() || range.last < range.first)
            return out;
        const auto overridesValue = ref.watch(dutyRosterOverridesProvider(roster->id()));
        const QString me = *ref.watch(currentUserIdProvider);
        // Access is watched once for the whole range here, unlike in the single-day provider,
        // because a range usually includes other people's days.
        const auto accessValue = ref.watch(myDutyReportAccessProvider(roster->id()));
        const bool *access = dataOf(accessValue);
        const bool mayReadReports = access && *access;
        const auto profilesValue = ref.watch(allProfilesProvider);
        // One read of the range's logs; the first log of a day gives its status.
        QHash<QDate, QString> statusOf;
        const auto logsValue = ref.watch(dutyRosterLogsInRangeProvider(DutyLogRange{startOfDay(range.first), roster->id(), startOfDay(range.last)}));
        if (const QList<DutyRosterLog> *logs = dataOf(logsValue))
            for (const DutyRosterLog &log : *logs)
                if (const QDate day = localDay(log.dutyDate()); !statusOf.contains(day))
                    statusOf.insert(day, log.status());
        // Both ends are included. From Monday 2 March to Sunday 8 March 2026 the loop visits seven
        // days and adds at most six marks, since the rotation has nobody on Sundays. Days without
        // a mark are absent from the map.
        for (QDate day = range.first; day <= range.last; day = day.addDays(1)) {
            const auto found = statusOf.constFind(day);
            const std::optional<QString> status = found == statusOf.cend() ? std::nullopt : std::optional<QString>(*found);
            if (std::optional<DutyDayMark> mark = markOf(*roster, day, dataOf(overridesValue), me, [mayReadReports] { return mayReadReports; },
                                                         dataOf(profilesValue), status))
                out->insert(day, *mark);
        }
        return out;
    }};

} // namespace kv
