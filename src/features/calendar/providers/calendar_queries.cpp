/*
 * Reads calendar events and their skipped occurrences from the backend and publishes them as async
 * providers. Each load follows the same path: a builder makes the query, a coroutine runs it and
 * passes on any error, and a reader turns the JSON into values. The providers watch the signed-in
 * user's id before they start a load, so a change of user discards the old answer. Skip starts
 * become epoch milliseconds here, the unit in which they are later matched against occurrences.
 */
#include "features/calendar/providers/calendar_queries.h"

#include "providers/backend_errors.h"
#include "models/wire_time.h"
#include "providers/current_user.h"
#include "services/backend/live_query.h"
#include "supabase/supabase_client.h"

#include <QJsonArray>

namespace kv {

namespace {

using supabase::PostgrestQuery;
using supabase::PostgrestResponse;

// Tries the epoch parser first and the date-time parser only when that gives nothing. A value that
// is not a string, or that neither parser takes, yields none, and the row readers below drop such
// a row.
std::optional<qint64> startMs(const QJsonValue &v)
{
    if (!v.isString())
        return std::nullopt;
    if (const std::optional<qint64> ms = wireTimeEpochMs(v.toString()))
        return ms;
    const std::optional<QDateTime> local = parseWireTime(v.toString());
    return local ? std::optional<qint64>(local->toMSecsSinceEpoch()) : std::nullopt;
}

// An id as map key text, whether the column arrives as a string or a number: 42 becomes "42". 17
// significant digits keep two different doubles from printing alike. Other JSON types give "",
// which readSkipRows takes as no id.
QString queryIdText(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::number(v.toDouble(), 'g', 17);
    return QString();
}

// Queries are built here rather than inside the coroutines (GCC 12 and string literals there).
PostgrestQuery myEventsQuery(const supabase::SupabaseClient &c)
{
    PostgrestQuery q = c.from(QStringLiteral("calendar_events"));
    q.select(calendarEventColumns())
        .eq(QStringLiteral("status"), QStringLiteral("active"))
        .order(QStringLiteral("start_at"), supabase::Order::Descending, supabase::Nulls::Last);
    return q;
}

PostgrestQuery skipsQuery(const supabase::SupabaseClient &c)
{
    PostgrestQuery q = c.from(QStringLiteral("calendar_event_exceptions"));
    q.select(QStringLiteral("event_id, occurrence_start")).eq(QStringLiteral("kind"), QStringLiteral("skip"));
    return q;
}

// Selects the start alone, since readSkipStarts reads no other column.
PostgrestQuery skipsForQuery(const supabase::SupabaseClient &c, const QString &eventId)
{
    PostgrestQuery q = c.from(QStringLiteral("calendar_event_exceptions"));
    q.select(QStringLiteral("occurrence_start"))
        .eq(QStringLiteral("event_id"), eventId)
        .eq(QStringLiteral("kind"), QStringLiteral("skip"));
    return q;
}

PostgrestQuery detailQuery(const supabase::SupabaseClient &c, const QString &eventId)
{
    PostgrestQuery q = c.from(QStringLiteral("calendar_events"));
    // At most one row is asked for, so the answer is an object or null instead of an array;
    // loadDetail depends on that shape.
    q.select(calendarEventColumns()).eq(QStringLiteral("id"), eventId).maybeSingle();
    return q;
}

QCoro::Task<Result<QList<CalendarEvent>>> loadMyEvents()
{
    const supabase::SupabaseClient *c = supabase::supabaseClient();
    if (!c)
        co_return noBackendError();
    const PostgrestQuery q = myEventsQuery(*c);
    const Result<PostgrestResponse> r = co_await q.execute();
    if (!r.ok())
        co_return r.error();
    co_return readCalendarEvents(r.value().data);
}

QCoro::Task<Result<EventSkipMap>> loadSkips()
{
    const supabase::SupabaseClient *c = supabase::supabaseClient();
    if (!c)
        co_return noBackendError();
    const PostgrestQuery q = skipsQuery(*c);
    const Result<PostgrestResponse> r = co_await q.execute();
    if (!r.ok())
        co_return r.error();
    co_return readSkipRows(r.value().data);
}

// Reads events first, then skips, one after the other. An error in either fails the whole load, so
// the badge is not counted from events whose skips are unknown.
QCoro::Task<Result<CalendarBadgeSource>> loadBadgeSource()
{
    Result<QList<CalendarEvent>> events = co_await loadMyEvents();
    if (!events.ok())
        co_return events.error();
    Result<EventSkipMap> skips = co_await loadSkips();
    if (!skips.ok())
        co_return skips.error();
    co_return CalendarBadgeSource{std::move(events).value(), std::move(skips).value()};
}

// The id is taken by value because the coroutine can still be suspended after the caller's string
// is gone; loadDetail does the same.
QCoro::Task<Result<QList<qint64>>> loadSkipsFor(QString eventId)
{
    const supabase::SupabaseClient *c = supabase::supabaseClient();
    if (!c)
        co_return noBackendError();
    const PostgrestQuery q = skipsForQuery(*c, eventId);
    const Result<PostgrestResponse> r = co_await q.execute();
    if (!r.ok()) {
        // Text that cannot be an event id has no skips, so it is answered with an empty list and
        // not shown as a failure.
        if (isNotAnIdError(r.error()))
            co_return QList<qint64>();
        co_return r.error();
    }
    co_return readSkipStarts(r.value().data);
}

QCoro::Task<Result<std::optional<CalendarEvent>>> loadDetail(QString eventId)
{
    const supabase::SupabaseClient *c = supabase::supabaseClient();
    if (!c)
        co_return noBackendError();
    const PostgrestQuery q = detailQuery(*c, eventId);
    const Result<PostgrestResponse> r = co_await q.execute();
    if (!r.ok()) {
        if (isNotAnIdError(r.error()))
            co_return std::optional<CalendarEvent>();
        co_return r.error();
    }
    const QJsonValue data = r.value().data;
    // No matching row is a valid answer and must be told apart before the object check, which
    // would otherwise report it as a parse error.
    if (data.isNull() || data.isUndefined())
        co_return std::optional<CalendarEvent>();
    if (!data.isObject())
        co_return Error{Error::Kind::Parse, {}, QStringLiteral("sự kiện lịch: câu trả lời không phải đối tượng"), {}, {}, 0};
    Result<CalendarEvent> e = CalendarEvent::fromJson(data.toObject());
    if (!e.ok())
        co_return e.error();
    co_return std::optional<CalendarEvent>(std::move(e).value());
}

// Starts the load and returns the loading state at once; the answer arrives later through `ref`.
// The wrapped function ignores the Ref it is given, so a load adds no dependencies: whatever
// should cause a new read has to be watched in the provider's own body.
template<typename T>
std::shared_ptr<AsyncValue<T>> startLoad(Ref &ref, std::function<QCoro::Task<Result<T>>()> load)
{
    detail::runAsyncLoad<T>(ref, [load = std::move(load)](Ref &) { return load(); }, std::nullopt);
    return std::make_shared<AsyncValue<T>>(AsyncValue<T>::loading());
}

} // namespace

QString calendarEventColumns()
{
    // PostgREST embedding: the profile reached through the named foreign key is returned under the
    // key `creator`, limited to three columns.
    return QStringLiteral("*, creator:profiles!calendar_events_created_by_fkey(id,display_name,avatar_url)");
}

// An answer that is not an array reads as empty. Repeated rows are kept as they come.
EventSkipMap readSkipRows(const QJsonValue &rows)
{
    EventSkipMap out;
    const QJsonArray list = rows.toArray();
    for (const QJsonValue &row : list) {
        const QJsonObject r = row.toObject();
        const std::optional<qint64> at = startMs(r.value(QLatin1String("occurrence_start")));
        const QString id = queryIdText(r.value(QLatin1String("event_id")));
        if (at && !id.isEmpty())
            out[id].append(*at);
    }
    return out;
}

QList<qint64> readSkipStarts(const QJsonValue &rows)
{
    QList<qint64> out;
    const QJsonArray list = rows.toArray();
    for (const QJsonValue &row : list)
        if (const std::optional<qint64> at = startMs(row.toObject().value(QLatin1String("occurrence_start"))))
            out.append(*at);
    return out;
}

const Provider<AsyncValue<QList<CalendarEvent>>> myEventsProvider{
    QStringLiteral("myEventsProvider"), [](Ref &ref) {
        // The id itself is not used; watching it is what rebuilds the provider for another user.
        ref.watch(currentUserIdProvider);
        return startLoad<QList<CalendarEvent>>(ref, [] { return loadMyEvents(); });
    }};

const Provider<AsyncValue<EventSkipMap>> eventSkipsProvider{
    QStringLiteral("eventSkipsProvider"), [](Ref &ref) {
        ref.watch(currentUserIdProvider);
        return startLoad<EventSkipMap>(ref, [] { return loadSkips(); });
    }};

const Provider<AsyncValue<CalendarBadgeSource>> calendarBadgeSourceProvider{
    QStringLiteral("calendarBadgeSourceProvider"), [](Ref &ref) {
        ref.watch(currentUserIdProvider);
        // Both tables are followed, because skipping one occurrence changes the count without
        // touching the event's own row.
        return liveLoad<CalendarBadgeSource>(ref, QStringLiteral("calendar-badge"),
                                             {ChangeFeed{QStringLiteral("calendar_events"), {}},
                                              ChangeFeed{QStringLiteral("calendar_event_exceptions"), {}}},
                                             [] { return loadBadgeSource(); });
    }};

const ProviderFamily<AsyncValue<QList<qint64>>, QString> eventSkipsForProvider{
    QStringLiteral("eventSkipsForProvider"), [](Ref &ref, const QString &eventId) {
        ref.watch(currentUserIdProvider);
        // The lambda is no coroutine itself: it copies the id into the coroutine's parameter, so
        // nothing refers to the lambda once it has returned.
        return startLoad<QList<qint64>>(ref, [eventId] { return loadSkipsFor(eventId); });
    }};

const ProviderFamily<AsyncValue<std::optional<CalendarEvent>>, QString> eventDetailProvider{
    QStringLiteral("eventDetailProvider"), [](Ref &ref, const QString &eventId) {
        ref.watch(currentUserIdProvider);
        return startLoad<std::optional<CalendarEvent>>(ref, [eventId] { return loadDetail(eventId); });
    }};

} // namespace kv
