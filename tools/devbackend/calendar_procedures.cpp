// The calendar's writes: events are created, changed and cancelled, and single occurrences of a series
// skipped and restored, only through these procedures. Each answers {"code", "event_id"}; only the
// event's creator changes it, and an event the caller may not read is not found. Every change reaches the
// event's participants as a calendar card from its creator in their direct chat.
#include "rpc_procedures.h"

#include "iso_time.h"
#include "models/json_whole_number.h"
#include "table_store.h"
#include "text_bounds.h"

#include <QDateTime>
#include <QJsonArray>

#include <algorithm>

namespace kv::devbackend {

namespace {

const QString kEvents = QStringLiteral("calendar_events");
const QString kExceptions = QStringLiteral("calendar_event_exceptions");
// Timestamps in this file are qint64 microseconds since the epoch, the unit parseTimestamp yields
// and formatTimestamp takes, so day lengths are kept in the same unit.
constexpr qint64 kMicrosPerDay = 86400LL * 1000000LL;
// Cap on the starts of one skip or restore call; readStarts answers too_many above it.
constexpr qsizetype kMaxStarts = 100;
constexpr qsizetype kMaxMembers = 500;

// A refused create has no event yet, so the default argument leaves event_id as JSON null; the
// other procedures echo the id they were given.
QJsonObject answer(const QString &code, const QJsonValue &eventId = QJsonValue())
{
    return QJsonObject{{QStringLiteral("code"), code}, {QStringLiteral("event_id"), eventId}};
}

// Latin-1 only, which is enough for the column names, parameters and codes here. The Vietnamese
// card texts go through QStringLiteral instead, because their UTF-8 bytes would each turn into a
// separate character here.
QString s(const char *latin)
{
    return QString::fromLatin1(latin);
}

// The event fields of create and update, checked in the order the client's messages expect; "" when
// they are fine, and `row` then holds the columns to write.
QString readEventFields(RpcContext &ctx, const QJsonObject &args, QJsonObject &row)
{
    const QJsonValue title = args.value(s("p_title"));
    // Judged on the trimmed text, so a title of spaces alone counts as missing.
    if (!title.isString() || title.toString().trimmed().isEmpty())
        return s("title_required");
    const QJsonValue startText = args.value(s("p_start_at"));
    const QJsonValue endText = args.value(s("p_end_at"));
    const auto start = startText.isString() ? parseTimestamp(startText.toString()) : std::nullopt;
    const auto end = endText.isString() ? parseTimestamp(endText.toString()) : std::nullopt;
    if (!start || !end)
        return s("bad_arg");
    // The end must be strictly later, so an event of zero length is refused too.
    if (*end <= *start)
        return s("bad_range");
    // A value that is not a string reads as "" here, which is not in the list and so ends as
    // bad_freq.
    const QString freq = args.value(s("p_repeat_freq")).toString();
    if (!QStringList{s("none"), s("daily"), s("weekly"), s("monthly"), s("yearly")}.contains(freq))
        return s("bad_freq");
    const QJsonValue interval = args.value(s("p_repeat_interval"));
    // A value that is no whole number becomes 0, which the range check below refuses along with
    // real zeros and negatives.
    const qint64 i = json::optWholeInt(interval).value_or(0);
    if (i < 1 || i > 365)
        return s("bad_interval");
    const QJsonValue untilText = args.value(s("p_repeat_until"));
    std::optional<qint64> until;
    // Only an explicit null means a series without an end; any other value has to be a string that
    // parses.
    if (!untilText.isNull()) {
        // Example: for a first start on 10 May 09:00, an until of 10 May 00:00 passes, since one
        // day more is 11 May 00:00. An until of 9 May 00:00 reaches only 10 May 00:00, which is
        // before the start, and is refused.
        until = untilText.isString() ? parseTimestamp(untilText.toString()) : std::nullopt;
        // The until value names the series' last day; that day must not lie before the first one.
        if (!until || *until + kMicrosPerDay <= *start)
            return s("bad_until");
    }
    const QJsonValue category = args.value(s("p_category"));
    if (!QStringList{s("business_trip"), s("meeting"), s("leave"), s("training"), s("internal_event"), s("other")}
             .contains(category.toString()))
        return s("bad_category");
    const QJsonValue allDay = args.value(s("p_all_day"));
    const QJsonValue members = args.value(s("p_member_ids"));
    if (!allDay.isBool() || !members.isArray() || members.toArray().size() > kMaxMembers)
        return s("bad_arg");
    // Each id must belong to an existing profile. Repeated ids are let through and stored as sent;
    // noticeParticipants drops the repeats when it sends cards.
    for (const QJsonValue &m : members.toArray())
        if (!m.isString() || !ctx.store.find(s("profiles"), QJsonObject{{s("id"), m}}))
            return s("bad_arg");
    // Both may be null, and the null is stored as it is.
    for (const char *key : {"p_description", "p_location"}) {
        const QJsonValue v = args.value(s(key));
        if (!v.isNull() && !v.isString())
            return s("bad_arg");
    }
    // Lengths are counted in UTF-16 units, and the title's before trimming, so surrounding spaces
    // count towards its limit.
    if (title.toString().size() > kMaxNameChars || args.value(s("p_location")).toString().size() > kMaxNameChars
        || args.value(s("p_description")).toString().size() > kMaxTextChars)
        return s("bad_arg");
    // Filled only once every check has passed, so a refused call leaves the caller's object
    // untouched. Times are written again from the parsed value, so two spellings of the same
    // instant give the same text. The columns id, created_by and status are left out, which keeps
    // an update from changing them.
    row = QJsonObject{{s("title"), title.toString().trimmed()},
                      {s("description"), args.value(s("p_description"))},
                      {s("location"), args.value(s("p_location"))},
                      {s("start_at"), formatTimestamp(*start)},
                      {s("end_at"), formatTimestamp(*end)},
                      {s("all_day"), allDay},
                      {s("member_ids"), members},
                      {s("repeat_freq"), freq},
                      {s("repeat_interval"), i},
                      {s("repeat_until"), until ? QJsonValue(formatTimestamp(*until)) : QJsonValue()},
                      {s("category"), category},
                      {s("updated_at"), nowTimestamp()}};
    return QString();
}

// The event the caller may change: "" and `event` set, or the code that refuses it.
QString ownEvent(RpcContext &ctx, const QJsonValue &id, QJsonObject &event)
{
    const QJsonObject *row = id.isString() ? ctx.store.find(kEvents, QJsonObject{{s("id"), id}}) : nullptr;
    // Readability is asked before ownership, so not_owner goes only to callers who can see the
    // event anyway.
    if (!row || !ctx.store.allows(ctx.caller, *ctx.store.table(kEvents), s("select"), *row))
        return s("not_found");
    if (row->value(s("created_by")).toString() != ctx.caller.uid)
        return s("not_owner");
    // A copy, not the pointer into the store: updateEvent still needs the old values after it has
    // changed the row.
    event = *row;
    return QString();
}

// Uses the time zone of the running process. The division drops anything finer than a millisecond.
QDateTime localAt(qint64 micros)
{
    return QDateTime::fromMSecsSinceEpoch(micros / 1000, Qt::LocalTime);
}

// Whether `t` (microseconds) is the start of an occurrence of the series, on the client's rules: whole
// days or weeks from the first start, or the same local clock time on the first start's day of the
// month (cut to the month's last day), up to and including the until day.
bool isOccurrenceStart(const QJsonObject &event, qint64 t)
{
    const auto start = parseTimestamp(event.value(s("start_at")).toString());
    if (!start || t < *start)
        return false;
    const QString freq = event.value(s("repeat_freq")).toString();
    // Keeps the divisors below from being zero when a stored row has no interval or a 0.
    const qint64 i = std::max<qint64>(1, event.value(s("repeat_interval")).toInteger());
    const QJsonValue untilText = event.value(s("repeat_until"));
    if (untilText.isString()) {
        const auto until = parseTimestamp(untilText.toString());
        // Compares local calendar days, not instants, so an occurrence at 18:00 still counts when
        // the until value is 00:00 of the same day.
        if (until && localAt(t).date() > localAt(*until).date())
            return false;
    }
    if (freq == u"daily" || freq == u"weekly") {
        // Example: weekly with interval 2 gives 7 * 2 * 86,400,000,000 = 1,209,600,000,000
        // microseconds; a start 14 days after the first leaves remainder 0, one 7 days after does
        // not. These are days of exactly 24 hours, unlike the local clock time used for months and
        // years.
        const qint64 period = (freq == u"daily" ? 1 : 7) * i * kMicrosPerDay;
        return (t - *start) % period == 0;
    }
    // A single event ends here with false, even for its own start.
    if (freq != u"monthly" && freq != u"yearly")
        return false;
    const QDateTime first = localAt(*start);
    const QDate at = localAt(t).date();
    // Calendar months between the two dates, whatever the day: from November 2024 to February 2025
    // it is 1 * 12 + 2 - 11 = 3.
    const int months = (at.year() - first.date().year()) * 12 + at.month() - first.date().month();
    // A yearly series needs whole years first, then a multiple of the interval. With interval 2,
    // 24 months pass (2 % 2 is 0), while 12 months fail (1 % 2) and 18 months are no whole number
    // of years.
    if (months < 0 || (freq == u"monthly" ? months % i != 0 : (months % 12 != 0 || (months / 12) % i != 0)))
        return false;
    // Cut from the first start's day each time, not from the previous occurrence: a series begun
    // on the 31st falls on 30 April and is back on the 31st in May.
    const int day = std::min(first.date().day(), QDate(at.year(), at.month(), 1).daysInMonth());
    const QTime clock(first.time().hour(), first.time().minute(), first.time().second());
    return QDateTime(QDate(at.year(), at.month(), day), clock, Qt::LocalTime).toMSecsSinceEpoch() * 1000 == t;
}

// The caller's skip rows of the event by start (microseconds).
QHash<qint64, QJsonObject> skipsOf(RpcContext &ctx, const QJsonValue &eventId)
{
    // Keyed by the parsed instant, so a lookup does not depend on how the stored time is written.
    // A row whose start does not parse is left out.
    QHash<qint64, QJsonObject> out;
    for (const QJsonObject &r : ctx.store.rows(kExceptions))
        if (r.value(s("event_id")) == eventId && r.value(s("kind")).toString() == u"skip")
            if (const auto at = parseTimestamp(r.value(s("occurrence_start")).toString()))
                out.insert(*at, r);
    return out;
}

// The starts of a skip or restore call: "" and `starts` filled, or the refusing code.
QString readStarts(const QJsonObject &args, QList<qint64> &starts)
{
    const QJsonValue list = args.value(s("p_starts"));
    // Refusing an empty list matters further on: noticeParticipants takes empty starts to mean the
    // whole event.
    if (!list.isArray() || list.toArray().isEmpty())
        return s("bad_arg");
    if (list.toArray().size() > kMaxStarts)
        return s("too_many");
    // Stops at the first bad entry and may leave `starts` partly filled, so it is to be used only
    // when the returned code is "".
    for (const QJsonValue &v : list.toArray()) {
        const auto at = v.isString() ? parseTimestamp(v.toString()) : std::nullopt;
        if (!at)
            return s("bad_occurrence");
        starts << *at;
    }
    return QString();
}

// The card of one event change, or of the occurrences starting at `starts` (in order), for the event as it
// now is: to every participant but the creator, or only to `only` when given.
MaybeError noticeParticipants(RpcContext &ctx, const QJsonObject &event, const QString &kind, const QString &content,
                              const QJsonObject &extra = {}, const QList<qint64> &starts = {},
                              const std::optional<QStringList> &only = std::nullopt)
{
    const QString creator = event.value(s("created_by")).toString();
    const auto start = parseTimestamp(event.value(s("start_at")).toString()).value_or(0);
    // An end that does not parse falls back to the start, which gives the card a duration of zero.
    const auto end = parseTimestamp(event.value(s("end_at")).toString()).value_or(start);
    QStringList people;
    // Drops repeated ids and keeps the order, so that each person gets one card and is counted
    // once.
    for (const QJsonValue &m : event.value(s("member_ids")).toArray())
        if (m.isString() && !people.contains(m.toString()))
            people << m.toString();
    // The creator counts as a member whether listed or not: with creator C, the lists A, B and A,
    // B, C both give a member_count of 3.
    QJsonObject meta{{s("kind"), kind},
                     {s("event_id"), event.value(s("id"))},
                     {s("event_title"), event.value(s("title"))},
                     {s("all_day"), event.value(s("all_day")).toBool()},
                     {s("member_count"), people.contains(creator) ? people.size() : people.size() + 1},
                     {s("recurring"), event.value(s("repeat_freq")).toString() != u"none"}};
    if (const QString place = event.value(s("location")).toString().trimmed(); !place.isEmpty())
        meta.insert(s("location"), place);
    // The card's time span is the first affected occurrence with the event's own length: for an
    // event from 09:00 to 10:30, a skip on 12 June at 09:00 shows 12 June 09:00 to 10:30. Without
    // starts it is the event's first occurrence.
    const qint64 first = starts.isEmpty() ? start : starts.first();
    meta.insert(s("occurrence_start"), formatTimestamp(first));
    meta.insert(s("occurrence_end"), formatTimestamp(first + (end - start)));
    if (!starts.isEmpty()) {
        QJsonArray dates;
        for (const qint64 at : starts)
            dates.append(formatTimestamp(at));
        meta.insert(s("occurrence_dates"), dates);
        meta.insert(s("occurrence_count"), starts.size());
    }
    // Added last, so a key in `extra` replaces one of the same name set above.
    for (auto it = extra.begin(); it != extra.end(); ++it)
        meta.insert(it.key(), it.value());
    for (const QString &person : std::as_const(people)) {
        // A missing `only` lets everyone through, but a present and empty list lets nobody
        // through. updateEvent relies on this when no one was added.
        if (person == creator || (only && !only->contains(person)))
            continue;
        if (auto err = postDirectCard(ctx.store, creator, person, content, meta))
            return err;
    }
    return std::nullopt;
}

QString titled(const QString &lead, const QJsonObject &event)
{
    return lead + event.value(s("title")).toString();
}

// A refusal is a normal reply: its code goes into `out` and no error is returned. The returned
// error is kept for failures of the store or of the cards, and leaves before the commit.
// changeSkips, updateEvent and deleteEvent follow the same pattern.
MaybeError createEvent(RpcContext &ctx, const QJsonObject &args, RpcResult &out)
{
    QJsonObject row;
    if (const QString code = readEventFields(ctx, args, row); !code.isEmpty()) {
        out.value = answer(code);
        return std::nullopt;
    }
    // The creator is taken from the caller's identity, never from the arguments, because ownEvent
    // later decides by this column.
    row.insert(s("created_by"), ctx.caller.uid);
    row.insert(s("status"), s("active"));
    // Receives the row as stored, with the id that the cards and the answer need.
    QJsonObject stored;
    Transaction tx(ctx.store);
    if (auto err = ctx.store.insert(kEvents, row, &stored))
        return err;
    if (auto err = noticeParticipants(ctx, stored, s("calendar_invite"), titled(QStringLiteral("Lời mời: "), stored)))
        return err;
    tx.commit();
    out.value = answer(s("ok"), stored.value(s("id")));
    return std::nullopt;
}

MaybeError updateEvent(RpcContext &ctx, const QJsonObject &args, RpcResult &out)
{
    const QJsonValue id = args.value(s("p_event_id"));
    QJsonObject event, row;
    QString code = ownEvent(ctx, id, event);
    // The checks run as a chain in which the first code set stops the later ones, so a cancelled
    // event is reported before any bad field.
    if (code.isEmpty() && event.value(s("status")).toString() != u"active")
        code = s("cancelled");
    if (code.isEmpty())
        code = readEventFields(ctx, args, row);
    if (!code.isEmpty()) {
        out.value = answer(code, id);
        return std::nullopt;
    }
    // Skips are kept by their exact start: a series moved in time takes its skips along, each by the
    // same distance, so that a cancelled day stays cancelled and no skip is left behind. Moved latest
    // first when the series moves later (earliest first otherwise), so no two skips ever share a start.
    const auto oldStart = parseTimestamp(event.value(s("start_at")).toString());
    const auto newStart = parseTimestamp(row.value(s("start_at")).toString());
    // Example: a start moved from 09:00 to 10:30 gives +5,400,000,000 microseconds. With 0, also
    // used when a time does not parse, the skips stay as they are.
    const qint64 delta = oldStart && newStart ? *newStart - *oldStart : 0;
    QList<std::pair<qint64, QJsonObject>> skips;
    if (delta != 0) {
        const QHash<qint64, QJsonObject> byStart = skipsOf(ctx, event.value(s("id")));
        for (auto it = byStart.cbegin(); it != byStart.cend(); ++it)
            skips.append({it.key(), it.value()});
        // Example: with skips on 3 and 4 May and a move of one day later, 4 goes to 5 first and
        // then 3 to 4. The other way round, 3 would land on 4 while that skip is still there.
        std::sort(skips.begin(), skips.end(), [delta](const auto &a, const auto &b) {
            return delta > 0 ? a.first > b.first : a.first < b.first;
        });
    }
    Transaction tx(ctx.store);
    if (auto err = ctx.store.update(kEvents, QJsonObject{{s("id"), event.value(s("id"))}}, row))
        return err;
    for (const auto &[at, skip] : std::as_const(skips)) {
        if (auto err = ctx.store.update(kExceptions, QJsonObject{{s("id"), skip.value(s("id"))}},
                                        QJsonObject{{s("occurrence_start"), formatTimestamp(at + delta)}}))
            return err;
    }
    // Read back after the update, so that old and new values are compared as the store holds them.
    // A copy again, since posting the cards writes to the store.
    const QJsonObject now = *ctx.store.find(kEvents, QJsonObject{{s("id"), event.value(s("id"))}});
    // What the card names as changed, in the client's order; people new to the event are invited instead.
    QJsonArray changed;
    // Only the fields asked for below are named on the card. A change of description, category or
    // members alone still sends it, with an empty `changed` list.
    const auto differs = [&](std::initializer_list<const char *> keys) {
        for (const char *k : keys)
            if (event.value(s(k)) != now.value(s(k)))
                return true;
        return false;
    };
    if (differs({"title"}))
        changed.append(s("title"));
    if (differs({"start_at", "end_at", "all_day"}))
        changed.append(s("time"));
    if (differs({"repeat_freq", "repeat_interval", "repeat_until"}))
        changed.append(s("recur"));
    if (differs({"location"}))
        changed.append(s("location"));
    // Example: members A, B become B, C. B is in `before` and still a member, so gets the update
    // card; C is in `added` and gets an invitation; A is no longer in the event's list and gets no
    // card.
    QStringList before, added;
    for (const QJsonValue &m : event.value(s("member_ids")).toArray())
        before << m.toString();
    for (const QJsonValue &m : now.value(s("member_ids")).toArray())
        if (!before.contains(m.toString()))
            added << m.toString();
    if (auto err = noticeParticipants(ctx, now, s("calendar_updated"), titled(QStringLiteral("Đổi lịch: "), now),
                                      QJsonObject{{s("changed"), changed}}, {}, before))
        return err;
    if (auto err = noticeParticipants(ctx, now, s("calendar_invite"), titled(QStringLiteral("Lời mời: "), now), {}, {}, added))
        return err;
    tx.commit();
    out.value = answer(s("ok"), event.value(s("id")));
    return std::nullopt;
}

MaybeError deleteEvent(RpcContext &ctx, const QJsonObject &args, RpcResult &out)
{
    const QJsonValue id = args.value(s("p_event_id"));
    QJsonObject event;
    QString code = ownEvent(ctx, id, event);
    if (code.isEmpty() && event.value(s("status")).toString() != u"active")
        code = s("already_cancelled");
    if (!code.isEmpty()) {
        out.value = answer(code, id);
        return std::nullopt;
    }
    // The row stays and only its status changes, which is how later calls can answer
    // already_cancelled or cancelled instead of not_found.
    Transaction tx(ctx.store);
    if (auto err = ctx.store.update(kEvents, QJsonObject{{s("id"), event.value(s("id"))}},
                                    QJsonObject{{s("status"), s("cancelled")}, {s("updated_at"), nowTimestamp()}}))
        return err;
    // `event` is the copy from before the update; the card shows title, times and place, which
    // cancelling does not touch.
    if (auto err = noticeParticipants(ctx, event, s("calendar_cancelled"), titled(QStringLiteral("Huỷ lịch: "), event)))
        return err;
    tx.commit();
    out.value = answer(s("ok"), event.value(s("id")));
    return std::nullopt;
}

// Skips (`skip` true) or restores occurrences; all of them or none.
MaybeError changeSkips(RpcContext &ctx, const QJsonObject &args, RpcResult &out, bool skip)
{
    const QJsonValue id = args.value(s("p_event_id"));
    QJsonObject event;
    QList<qint64> starts;
    QString code = ownEvent(ctx, id, event);
    if (code.isEmpty() && event.value(s("status")).toString() != u"active")
        code = s("cancelled");
    // Asked before the starts are read, so a single event gets this code and not bad_occurrence.
    if (code.isEmpty() && event.value(s("repeat_freq")).toString() == u"none")
        code = s("not_recurring");
    if (code.isEmpty())
        code = readStarts(args, starts);
    QHash<qint64, QJsonObject> skipped = code.isEmpty() ? skipsOf(ctx, event.value(s("id"))) : QHash<qint64, QJsonObject>();
    // Checks every start before anything is written, which is what makes the call all or nothing.
    // A start listed twice is treated as if its first mention had already been carried out:
    // indexOf finds the earlier position, so the second one is already_skipped or, when restoring,
    // not_skipped.
    for (qsizetype n = 0; code.isEmpty() && n < starts.size(); ++n) {
        const qint64 at = starts.at(n);
        if (!isOccurrenceStart(event, at))
            code = s("bad_occurrence");
        else if (skip && (skipped.contains(at) || starts.indexOf(at) < n))
            code = s("already_skipped");
        else if (!skip && (!skipped.contains(at) || starts.indexOf(at) < n))
            code = s("not_skipped");
    }
    if (!code.isEmpty()) {
        out.value = answer(code, id);
        return std::nullopt;
    }
    Transaction tx(ctx.store);
    // Skipping adds one row for each start; restoring removes the row found by skipsOf, which the
    // loop above has shown to exist for each start.
    for (const qint64 at : std::as_const(starts)) {
        MaybeError err = skip ? ctx.store.insert(kExceptions, QJsonObject{{s("event_id"), event.value(s("id"))},
                                                                        {s("occurrence_start"), formatTimestamp(at)},
                                                                        {s("kind"), s("skip")},
                                                                        {s("created_by"), ctx.caller.uid}})
                              : ctx.store.remove(kExceptions, QJsonObject{{s("id"), skipped.value(at).value(s("id"))}});
        if (err)
            return err;
    }
    // The starts are still in the order the caller sent them, and noticeParticipants takes the
    // first one for the card's time.
    std::sort(starts.begin(), starts.end());
    // Empty for a single occurrence, otherwise the number and a space. So one skip reads "Bỏ một
    // buổi: " and three read "Bỏ 3 buổi: ", while restoring gives "Mở lại buổi: " and "Mở lại 3
    // buổi: ".
    const QString count = starts.size() == 1 ? QString() : QString::number(starts.size()) + QLatin1Char(' ');
    const QString lead = skip ? (starts.size() == 1 ? QStringLiteral("Bỏ một buổi: ") : QStringLiteral("Bỏ ") + count + QStringLiteral("buổi: "))
                              : QStringLiteral("Mở lại ") + count + QStringLiteral("buổi: ");
    if (auto err = noticeParticipants(ctx, event, skip ? s("calendar_occurrence_cancelled") : s("calendar_occurrence_restored"),
                                      titled(lead, event), {}, starts))
        return err;
    tx.commit();
    out.value = answer(s("ok"), event.value(s("id")));
    return std::nullopt;
}

} // namespace

// Adds the five calendar procedures to the shared table under the names clients call; an entry
// already there under the same name would be replaced.
void addCalendarProcedures(QHash<QString, Procedure> &procedures)
{
    // Shared by create and update, as both read them through readEventFields; a new event field
    // has to be added in both places.
    const QStringList fields{s("p_title"),       s("p_start_at"),    s("p_end_at"),          s("p_all_day"),
                             s("p_member_ids"),  s("p_description"), s("p_location"),        s("p_repeat_freq"),
                             s("p_repeat_interval"), s("p_repeat_until"), s("p_category")};
    const QStringList skipParams{s("p_event_id"), s("p_starts")};
    procedures.insert(s("create_calendar_event"), {fields, {}, false, createEvent});
    procedures.insert(s("update_calendar_event"), {QStringList{s("p_event_id")} + fields, {}, false, updateEvent});
    procedures.insert(s("delete_calendar_event"), {{s("p_event_id")}, {}, false, deleteEvent});
    // Skip and restore differ only in the flag bound here, so both go through the same checks in
    // changeSkips.
    procedures.insert(s("skip_calendar_occurrences"),
                      {skipParams, {}, false, [](RpcContext &c, const QJsonObject &a, RpcResult &o) { return changeSkips(c, a, o, true); }});
    procedures.insert(s("unskip_calendar_occurrences"),
                      {skipParams, {}, false, [](RpcContext &c, const QJsonObject &a, RpcResult &o) { return changeSkips(c, a, o, false); }});
}

} // namespace kv::devbackend
