/*
 * Reads calendar rows from JSON into value objects and derives the labels, colours and time texts
 * shown for them. readCalendarEvents hands each row to CalendarEvent::fromJson, which passes the
 * same row on to EventRecurrence::fromRow; the first error travels back up and ends the read.
 * Start and end are held as epoch milliseconds and become local times only in their accessors.
 * Expanding a series is left to expandOccurrences, which gets the event's times, id and rule from
 * occurrencesIn.
 */
#include "features/calendar/models/calendar_event.h"

#include "features/calendar/models/recurrence.h"
#include "models/wire_time.h"
#include "utils/text/vn_search.h"

#include <QJsonArray>
#include <QJsonDocument>

#include <cmath>

namespace kv {

namespace {

// Puts the shared prefix before the reason, so callers pass only what was wrong with the row.
Error rowError(const QString &what)
{
    return Error{Error::Kind::Parse, {}, QStringLiteral("sự kiện lịch: ") + what, {}, {}, 0};
}

// A key that must hold text or null (absent counts as null).
bool textOrNull(const QJsonObject &row, QLatin1String key, std::optional<QString> &out)
{
    const QJsonValue v = row.value(key);
    if (v.isString()) {
        out = v.toString();
        return true;
    }
    // Cleared before the verdict, so a value of the wrong type leaves no old text in `out`. A
    // missing key reads as undefined rather than null, hence both tests.
    out.reset();
    return v.isNull() || v.isUndefined();
}

// The text form of one participant id: text as it is, a whole number without a fraction, anything else
// as compact JSON.
QString idText(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble()) {
        const double d = v.toDouble();
        // JSON numbers are doubles. Below 9e15, which is under 2^53, whole ones convert to an
        // integer exactly, so 7.0 becomes "7"; others are written with up to 17 significant
        // digits, enough to tell any two doubles apart.
        if (std::isfinite(d) && d == std::trunc(d) && std::fabs(d) < 9e15)
            return QString::number(qint64(d));
        return QString::number(d, 'g', 17);
    }
    if (v.isBool())
        return v.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    if (v.isNull())
        return QStringLiteral("null");
    if (v.isArray())
        return QString::fromUtf8(QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    return QString::fromUtf8(QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact));
}

} // namespace

// The upper bound is applied here, so it holds for rules built in code as well as for those read
// from a row.
EventRecurrence::EventRecurrence(QString frequency, int interval, std::optional<QDateTime> until)
    : m_frequency(std::move(frequency)), m_interval(std::min(interval, kMaxInterval)), m_until(std::move(until))
{
}

Result<EventRecurrence> EventRecurrence::fromRow(const QJsonObject &row)
{
    std::optional<QString> freq;
    if (!textOrNull(row, QLatin1String("repeat_freq"), freq))
        return rowError(QStringLiteral("repeat_freq không phải chữ"));
    const QJsonValue interval = row.value(QLatin1String("repeat_interval"));
    int i = 1;
    if (interval.isDouble()) {
        // Clamped while still a double, because converting one outside the range of int is
        // undefined behaviour. 2.9 becomes 2, 3e12 becomes 1000000, and a value that is not finite
        // counts as 1.
        const double d = std::trunc(interval.toDouble());
        i = std::isfinite(d) ? int(std::clamp(d, -1e9, double(kMaxInterval))) : 1;
    } else if (!interval.isNull() && !interval.isUndefined()) {
        return rowError(QStringLiteral("repeat_interval không phải số"));
    }
    // The frequency is not checked against a list: any text but "none" makes isRepeating true. An
    // until that cannot be read leaves the series without an end instead of failing the row.
    return EventRecurrence(freq.value_or(QStringLiteral("none")), i, parseWireTime(row.value(QLatin1String("repeat_until"))));
}

QString EventRecurrence::summary() const
{
    return recurrenceSummary(*this);
}

Result<CalendarEvent> CalendarEvent::fromJson(const QJsonObject &row)
{
    CalendarEvent e;
    const QJsonValue id = row.value(QLatin1String("id"));
    const QJsonValue createdBy = row.value(QLatin1String("created_by"));
    if (!id.isString())
        return rowError(QStringLiteral("thiếu id"));
    if (!createdBy.isString())
        return rowError(QStringLiteral("thiếu created_by"));
    e.m_id = id.toString();
    e.m_createdBy = createdBy.toString();

    std::optional<QString> title, status;
    if (!textOrNull(row, QLatin1String("title"), title) || !textOrNull(row, QLatin1String("description"), e.m_description)
        || !textOrNull(row, QLatin1String("location"), e.m_location) || !textOrNull(row, QLatin1String("status"), status))
        return rowError(QStringLiteral("trường chữ không hợp lệ"));
    // The defaults stand in for null or absent values only. An empty title stays empty, and an
    // empty status is not "active", so such an event has no occurrences.
    e.m_title = title.value_or(QStringLiteral("Sự kiện"));
    e.m_status = status.value_or(QStringLiteral("active"));

    const std::optional<qint64> start = [&]() -> std::optional<qint64> {
        const auto t = parseWireTime(row.value(QLatin1String("start_at")));
        return t ? std::optional<qint64>(t->toMSecsSinceEpoch()) : std::nullopt;
    }();
    const std::optional<qint64> end = [&]() -> std::optional<qint64> {
        const auto t = parseWireTime(row.value(QLatin1String("end_at")));
        return t ? std::optional<qint64>(t->toMSecsSinceEpoch()) : std::nullopt;
    }();
    // Only readability is checked, not order: an event that ends before it starts is accepted, and
    // durationMs is then negative.
    if (!start || !end)
        return rowError(QStringLiteral("thời gian không đọc được"));
    e.m_startMs = *start;
    e.m_endMs = *end;

    const QJsonValue allDay = row.value(QLatin1String("all_day"));
    // Only a JSON true counts; 1 or "true" reads as false without failing the row.
    e.m_allDay = allDay.isBool() && allDay.toBool();

    const QJsonValue members = row.value(QLatin1String("member_ids"));
    if (members.isArray()) {
        const QJsonArray list = members.toArray();
        e.m_memberIds.reserve(list.size());
        // Ids keep the order and the duplicates of the row.
        for (const QJsonValue &m : list)
            e.m_memberIds.append(idText(m));
    } else if (!members.isNull() && !members.isUndefined()) {
        return rowError(QStringLiteral("member_ids không phải danh sách"));
    }

    Result<EventRecurrence> rule = EventRecurrence::fromRow(row);
    if (!rule.ok())
        return rule.error();
    e.m_recurrence = std::move(rule).value();

    // The creator is optional: a profile that cannot be read leaves it empty, and the event is
    // still accepted.
    const QJsonValue creator = row.value(QLatin1String("creator"));
    if (creator.isObject()) {
        Result<MiniProfile> p = MiniProfile::fromJson(creator);
        if (p.ok())
            e.m_creator = std::move(p).value();
    }

    const QJsonValue category = row.value(QLatin1String("category"));
    // An unknown code becomes "other", so an event's category is always one of eventCategoryCodes.
    e.m_category = category.isString() && eventCategoryCodes().contains(category.toString()) ? category.toString()
                                                                                              : QStringLiteral("other");
    // Must come after title and location are set. The space keeps the last word of the title from
    // running into the place, and an event without a title is searchable by its default one.
    e.m_searchText = normalizeVn(e.m_title + QLatin1Char(' ') + e.m_location.value_or(QString()));
    return e;
}

QDateTime CalendarEvent::start() const
{
    return QDateTime::fromMSecsSinceEpoch(m_startMs, Qt::LocalTime);
}

QDateTime CalendarEvent::end() const
{
    return QDateTime::fromMSecsSinceEpoch(m_endMs, Qt::LocalTime);
}

QString CalendarEvent::categoryLabel() const
{
    return eventCategoryLabel(m_category);
}

QColor CalendarEvent::color() const
{
    return eventColor(m_id);
}

QString CalendarEvent::whenText(const QDateTime &at) const
{
    // Takes `at` instead of the stored start, so each occurrence of a series can show its own date
    // with the event's duration.
    return eventWhenText(at, durationMs(), m_allDay);
}

QList<EventOccurrence> CalendarEvent::occurrencesIn(const OccurrenceRange &range, const QSet<qint64> &skipped) const
{
    if (!isActive())
        return {};
    return expandOccurrences(start(), end(), m_id, m_recurrence, skipped, range);
}

Result<QList<CalendarEvent>> readCalendarEvents(const QJsonValue &rows)
{
    if (!rows.isArray())
        return rowError(QStringLiteral("câu trả lời không phải danh sách"));
    const QJsonArray list = rows.toArray();
    QList<CalendarEvent> out;
    out.reserve(list.size());
    for (const QJsonValue &row : list) {
        if (!row.isObject())
            return rowError(QStringLiteral("dòng không phải đối tượng"));
        Result<CalendarEvent> e = CalendarEvent::fromJson(row.toObject());
        if (!e.ok())
            return e.error();
        out.append(std::move(e).value());
    }
    return out;
}

const QStringList &eventCategoryCodes()
{
    static const QStringList codes{QStringLiteral("business_trip"), QStringLiteral("meeting"), QStringLiteral("leave"),
                                   QStringLiteral("training"),      QStringLiteral("internal_event"), QStringLiteral("other")};
    return codes;
}

QString eventCategoryLabel(const QString &code)
{
    if (code == QLatin1String("business_trip"))
        return QStringLiteral("Công tác");
    if (code == QLatin1String("meeting"))
        return QStringLiteral("Họp");
    if (code == QLatin1String("leave"))
        return QStringLiteral("Nghỉ phép");
    if (code == QLatin1String("training"))
        return QStringLiteral("Đào tạo");
    if (code == QLatin1String("internal_event"))
        return QStringLiteral("Sự kiện nội bộ");
    return QStringLiteral("Khác");
}

int eventColorIndex(const QString &eventId)
{
    quint32 h = 0;
    // The mask keeps 31 bits after each step, and unsigned wrap-around does not disturb those low
    // bits. For "ab": 97 * 31 + 98 = 3105, and 3105 % 6 = 3, the red of the palette.
    for (const QChar c : eventId)
        h = (h * 31u + c.unicode()) & 0x7FFFFFFFu;
    return int(h % 6u);
}

QColor eventColor(const QString &eventId)
{
    // The length must match the modulus in eventColorIndex, and reordering the entries would
    // recolour existing events.
    static const QRgb palette[] = {0xFF0E9F5D, 0xFF2563EB, 0xFFD97706, 0xFFDC2626, 0xFF7C3AED, 0xFF0891B2};
    return QColor::fromRgba(palette[eventColorIndex(eventId)]);
}

QString eventWhenText(const QDateTime &at, qint64 durationMs, bool allDay)
{
    const QDateTime from = at.toLocalTime();
    const QDateTime to = from.addMSecs(durationMs);
    // Compares local dates, so the same span can read differently by start: three hours from 09:00
    // on 05/03 give "09:00–12:00 05/03", from 22:00 "22:00 05/03 – 01:00 06/03".
    const bool sameDay = from.date() == to.date();
    const QString dash = QStringLiteral(" – ");
    if (allDay) {
        if (sameDay)
            return from.toString(QStringLiteral("dd/MM/yyyy"));
        return from.toString(QStringLiteral("dd/MM")) + dash + to.toString(QStringLiteral("dd/MM/yyyy"));
    }
    if (sameDay)
        return from.toString(QStringLiteral("HH:mm")) + QStringLiteral("–") + to.toString(QStringLiteral("HH:mm"))
            + QLatin1Char(' ') + from.toString(QStringLiteral("dd/MM"));
    return from.toString(QStringLiteral("HH:mm dd/MM")) + dash + to.toString(QStringLiteral("HH:mm dd/MM"));
}

} // namespace kv
