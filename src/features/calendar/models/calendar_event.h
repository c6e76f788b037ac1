#pragma once

#include "models/profile.h"
#include "utils/result.h"

#include <QColor>
#include <QDateTime>
#include <QJsonObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>

namespace kv {

class EventOccurrence;
struct OccurrenceRange;

// The repetition rule every event carries. The default is a one-off: "none", interval 1, no until.
class EventRecurrence
{
    Q_GADGET
    Q_PROPERTY(QString frequency READ frequency CONSTANT)
    Q_PROPERTY(int interval READ interval CONSTANT)
    Q_PROPERTY(bool isRepeating READ isRepeating CONSTANT)
    Q_PROPERTY(QString summary READ summary CONSTANT)

public:
    // The largest interval kept: a million days is already beyond any calendar a person looks at, and
    // the expansion's arithmetic (interval × period in milliseconds) stays well inside 64 bits.
    static constexpr int kMaxInterval = 1'000'000;

    EventRecurrence() = default;
    // An interval below 1 is kept as given (every reader counts it as 1); one above `kMaxInterval` is
    // kept as that bound.
    EventRecurrence(QString frequency, int interval, std::optional<QDateTime> until);

    // From `repeat_freq`, `repeat_interval` and `repeat_until`: fails on a frequency that is not text or
    // null and on an interval that is not a number or null; an until that does not parse is none.
    static Result<EventRecurrence> fromRow(const QJsonObject &row);

    const QString &frequency() const { return m_frequency; }
    int interval() const { return m_interval; }
    // The last day of the series (a local date at 00:00), or none.
    const std::optional<QDateTime> &until() const { return m_until; }
    bool isRepeating() const { return m_frequency != QLatin1String("none"); }
    // "Không lặp lại", "Lặp mỗi 2 tuần, đến 31/12/2026".
    QString summary() const;

    bool operator==(const EventRecurrence &) const = default;

private:
    QString m_frequency = QStringLiteral("none");
    int m_interval = 1;
    std::optional<QDateTime> m_until;
};

// One row of `calendar_events` as read with its creator embedded; never edited in place.
class CalendarEvent
{
    Q_GADGET
    Q_PROPERTY(QString id READ id CONSTANT)
    Q_PROPERTY(QString title READ title CONSTANT)
    Q_PROPERTY(QString description READ descriptionText CONSTANT)
    Q_PROPERTY(QString location READ locationText CONSTANT)
    Q_PROPERTY(QDateTime start READ start CONSTANT)
    Q_PROPERTY(QDateTime end READ end CONSTANT)
    Q_PROPERTY(bool allDay READ allDay CONSTANT)
    Q_PROPERTY(QString createdBy READ createdBy CONSTANT)
    Q_PROPERTY(QStringList memberIds READ memberIds CONSTANT)
    Q_PROPERTY(kv::EventRecurrence recurrence READ recurrence CONSTANT)
    Q_PROPERTY(QString status READ status CONSTANT)
    Q_PROPERTY(QString category READ category CONSTANT)
    Q_PROPERTY(QString categoryLabel READ categoryLabel CONSTANT)
    Q_PROPERTY(bool isActive READ isActive CONSTANT)
    Q_PROPERTY(bool isRepeating READ isRepeating CONSTANT)
    Q_PROPERTY(QColor color READ color CONSTANT)

public:
    CalendarEvent() = default;

    // Reads one row. Fails when `id` or `created_by` is missing or not text, when title, description,
    // location, status or repeat_freq hold something other than text or null, when member_ids is neither
    // an array nor null, when repeat_interval is neither a number nor null, and when start_at or end_at
    // does not parse.
    static Result<CalendarEvent> fromJson(const QJsonObject &row);

    const QString &id() const { return m_id; }
    const QString &title() const { return m_title; }
    const std::optional<QString> &description() const { return m_description; }
    const std::optional<QString> &location() const { return m_location; }
    QDateTime start() const;
    QDateTime end() const;
    qint64 startMs() const { return m_startMs; }
    qint64 endMs() const { return m_endMs; }
    bool allDay() const { return m_allDay; }
    const QString &createdBy() const { return m_createdBy; }
    const QStringList &memberIds() const { return m_memberIds; }
    const EventRecurrence &recurrence() const { return m_recurrence; }
    const QString &status() const { return m_status; }
    const std::optional<MiniProfile> &creator() const { return m_creator; }
    const QString &category() const { return m_category; }
    QString categoryLabel() const;
    QColor color() const;

    // End minus start, in milliseconds (zero or negative when the row says so).
    qint64 durationMs() const { return m_endMs - m_startMs; }
    bool isActive() const { return m_status == QLatin1String("active"); }
    bool isRepeating() const { return m_recurrence.isRepeating(); }
    // Title and location folded by normalizeVn, computed once when the row is read: what the calendar
    // search looks in.
    const QString &searchText() const { return m_searchText; }

    // The time text when the event starts at `at` (a local time), e.g. "09:00–10:30 05/03".
    Q_INVOKABLE QString whenText(const QDateTime &at) const;
    // This event's occurrences that overlap the range, without the skipped starts (epoch milliseconds);
    // none for an event that is not active.
    QList<EventOccurrence> occurrencesIn(const OccurrenceRange &range, const QSet<qint64> &skipped = {}) const;

private:
    QString descriptionText() const { return m_description.value_or(QString()); }
    QString locationText() const { return m_location.value_or(QString()); }

    QString m_id;
    QString m_title;
    std::optional<QString> m_description;
    std::optional<QString> m_location;
    qint64 m_startMs = 0;
    qint64 m_endMs = 0;
    bool m_allDay = false;
    QString m_createdBy;
    QStringList m_memberIds;
    EventRecurrence m_recurrence;
    QString m_status = QStringLiteral("active");
    std::optional<MiniProfile> m_creator;
    QString m_category = QStringLiteral("other");
    QString m_searchText;
};

// Every row of a query's answer; one row that fails (or an answer that is no array of objects) fails the
// whole list.
Result<QList<CalendarEvent>> readCalendarEvents(const QJsonValue &rows);

// The six category codes, in their order: business_trip, meeting, leave, training, internal_event, other.
const QStringList &eventCategoryCodes();
// "Công tác", "Họp", "Nghỉ phép", "Đào tạo", "Sự kiện nội bộ"; "Khác" for any other text.
QString eventCategoryLabel(const QString &code);
// The palette index of an event (0 … 5): a 31-bit string hash of the id, modulo 6.
int eventColorIndex(const QString &eventId);
// The event's colour on every screen: green, blue, amber, red, violet or cyan by eventColorIndex.
QColor eventColor(const QString &eventId);

// The time text of an event running from `at` for `durationMs` (see CalendarEvent::whenText).
QString eventWhenText(const QDateTime &at, qint64 durationMs, bool allDay);

} // namespace kv

Q_DECLARE_METATYPE(kv::EventRecurrence)
Q_DECLARE_METATYPE(kv::CalendarEvent)
