#pragma once

#include "features/calendar/models/calendar_event.h"
#include "state/provider.h"

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

namespace kv {

// What createEvent answers: the result code and, when the answer named one, the new event's id.
struct CreateEventResult
{
    QString code;
    std::optional<QString> id;
};

// The fields an event is written with, as create and update send them.
struct EventWrite
{
    QString title;
    QDateTime start;
    QDateTime end;
    bool allDay = false;
    QStringList memberIds;
    std::optional<QString> description;
    std::optional<QString> location;
    EventRecurrence recur;
    QString category = QStringLiteral("other");
};

// The procedure parameters of an event write, in the procedure's order: p_title, p_start_at, p_end_at,
// p_all_day, p_member_ids, p_description, p_location, p_repeat_freq, p_repeat_interval, p_repeat_until,
// p_category. Instants in UTC with milliseconds; absent texts and until are null.
QList<QPair<QString, QJsonValue>> eventWriteParams(const EventWrite &fields);
// The new event's id in a procedure answer: the text under `event_id` of an object answer; none for a
// missing key, null, any other value, or an answer that is no object.
std::optional<QString> answerEventId(const QJsonValue &answer);
// The message the calendar screens show for a result code; "Có lỗi xảy ra, vui lòng thử lại." for any
// code it does not know, "error" included.
QString calendarErrorText(const QString &code);

// The calendar's writes, one procedure call each, every outcome a code ("error" when the call fails or
// the answer has no text code). Only "ok" makes the event list and skips (and, for a known event, its
// detail and skips) read again; the invalidation only marks them, it does not wait.
class CalendarActions
{
public:
    explicit CalendarActions(Ref ref) : m_ref(std::move(ref)) {}

    QCoro::Task<CreateEventResult> createEvent(QString title, QDateTime start, QDateTime end, bool allDay,
                                               QStringList memberIds, std::optional<QString> description = std::nullopt,
                                               std::optional<QString> location = std::nullopt,
                                               EventRecurrence recur = EventRecurrence(),
                                               QString category = QStringLiteral("other"));
    QCoro::Task<CreateEventResult> createEvent(EventWrite fields);
    QCoro::Task<QString> updateEvent(QString eventId, EventWrite fields);
    // Cancels the whole event or series.
    QCoro::Task<QString> deleteEvent(QString eventId);
    // Hides or restores single occurrences by their starts (as the recurrence engine made them); an
    // empty list answers "bad_arg" without a call.
    QCoro::Task<QString> skipOccurrences(QString eventId, QList<QDateTime> starts);
    QCoro::Task<QString> unskipOccurrences(QString eventId, QList<QDateTime> starts);

private:
    Ref m_ref;
};

// Made on first use and kept for the app's life.
extern const Provider<CalendarActions> calendarActionsProvider;

} // namespace kv
