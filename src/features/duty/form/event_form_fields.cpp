/*
 * Holds the rules of the event form as plain value changes. An object starts from fresh,
 * optionally with a draft over it, or is filled from a stored event or roster; the pick methods
 * then keep its values consistent, and eventWrite or rosterWrite turns them into what is sent. The
 * type decides which values count: start and end for an event, assignments and cadence for the
 * roster, with the other group left in place. The write methods check nothing, so canSubmit must
 * be asked first.
 */
#include "features/duty/form/event_form_fields.h"

#include "utils/calendar_days.h"

namespace kv {

namespace {

constexpr qint64 kHourMs = 3600 * 1000;

// Trims before testing: "  " gives none and " A2 " gives "A2".
std::optional<QString> blankAsNone(const QString &text)
{
    const QString t = text.trimmed();
    return t.isEmpty() ? std::nullopt : std::optional<QString>(t);
}

// Without a profile only the shown name is a substitute. The id is kept, so saving the form still
// sends that person.
MiniProfile named(const QString &id, const QHash<QString, Profile> &profiles)
{
    const auto it = profiles.constFind(id);
    if (it == profiles.cend())
        return MiniProfile(id, QStringLiteral("Thành viên"));
    return MiniProfile(id, it->displayName(), it->avatarUrl(), it->role());
}

} // namespace

// The entry for "other" has to stay last, because selectedOption falls back to the last one.
const QList<EventTypeOption> &eventTypeOptions()
{
    static const QList<EventTypeOption> options = {
        {QStringLiteral("business_trip"), QStringLiteral("Công tác"), QStringLiteral("airplane-takeoff")},
        {QStringLiteral("meeting"), QStringLiteral("Họp"), QStringLiteral("group")},
        {QStringLiteral("leave"), QStringLiteral("Nghỉ phép"), QStringLiteral("beach")},
        {QStringLiteral("training"), QStringLiteral("Đào tạo"), QStringLiteral("school")},
        {QStringLiteral("internal_event"), QStringLiteral("Sự kiện nội bộ"), QStringLiteral("party-popper")},
        {kDutyRosterTypeKey, QStringLiteral("Trực nhật"), QStringLiteral("calendar-sync")},
        {QStringLiteral("other"), QStringLiteral("Khác"), QStringLiteral("shape")},
    };
    return options;
}

EventFormFields EventFormFields::fresh(const QDateTime &now)
{
    EventFormFields f;
    const QDateTime start(localDay(now), QTime(9, 0), Qt::LocalTime);
    f.start = start;
    f.end = start.addMSecs(kHourMs);
    f.cadence = DutyCadence(now, QTime(8, 0));
    return f;
}

// Each part is taken on its own, and an invalid date leaves the fresh value. The two times are not
// compared here, so a late start without an end can leave the form invalid until it is corrected;
// timeInvalid reports that.
void EventFormFields::applyDraft(const std::optional<QString> &draftTitle, const QDateTime &draftStart,
                                 const QDateTime &draftEnd)
{
    if (draftTitle && !draftTitle->isEmpty())
        title = *draftTitle;
    if (draftStart.isValid())
        start = draftStart;
    if (draftEnd.isValid())
        end = draftEnd;
}

// The type is not set here, so this expects an object whose type is still Event, the default.
// Clearing the members first keeps a second fill from doubling them.
void EventFormFields::fillEvent(const CalendarEvent &event, const QHash<QString, Profile> &profiles)
{
    title = event.title();
    description = event.description().value_or(QString());
    location = event.location().value_or(QString());
    start = event.start();
    end = event.end();
    allDay = event.allDay();
    recurrence = event.recurrence();
    category = event.category();
    members.clear();
    for (const QString &id : event.memberIds())
        if (id != event.createdBy())
            members.append(named(id, profiles));
}

void EventFormFields::fillRoster(const DutyRoster &roster, const QHash<QString, Profile> &profiles)
{
    type = Type::DutyRoster;
    title = roster.title();
    description = roster.description().value_or(QString());
    location = roster.location().value_or(QString());
    assignments.clear();
    // Only weekdays 1 to 6 are taken over. An entry under 0 or 7 doesn't enter the form, so a
    // later rosterWrite doesn't send it either.
    for (auto it = roster.weekdayAssignees().cbegin(); it != roster.weekdayAssignees().cend(); ++it)
        if (it.key() >= 1 && it.key() <= 6)
            assignments.insert(it.key(), named(it.value(), profiles));
    cadence = DutyCadence(roster.startDate(), readNotifyTime(roster.notifyTime()));
}

QString EventFormFields::selectedKey() const
{
    return type == Type::DutyRoster ? kDutyRosterTypeKey : category;
}

// The reference points into the static option list and stays valid after the fields change or are
// destroyed.
const EventTypeOption &EventFormFields::selectedOption() const
{
    const QString key = selectedKey();
    for (const EventTypeOption &o : eventTypeOptions())
        if (o.key == key)
            return o;
    return eventTypeOptions().constLast();
}

void EventFormFields::selectType(const QString &key)
{
    if (key == kDutyRosterTypeKey) {
        type = Type::DutyRoster;
        return;
    }
    type = Type::Event;
    category = key;
}

void EventFormFields::pickStart(const QDateTime &value)
{
    // Measured before start is overwritten. With 09:00 to 10:30 in place, picking 13:00 moves the
    // end to 14:30.
    qint64 duration = kHourMs;
    if (start && end && *end > *start)
        duration = start->msecsTo(*end);
    start = value;
    end = value.addMSecs(duration);
}

std::optional<QString> EventFormFields::pickEnd(const QDateTime &value, int currentYear)
{
    if (start && value <= *start) {
        // The end is corrected before the message is built, since the message quotes it: with a
        // start of 09:00, picking 08:30 stores 10:00 and reports that time.
        end = start->addMSecs(kHourMs);
        return QStringLiteral("Giờ kết thúc phải sau giờ bắt đầu — đã tự đặt thành ") + timeText(end, currentYear)
               + QStringLiteral(".");
    }
    end = value;
    return std::nullopt;
}

void EventFormFields::removeMember(const QString &id)
{
    members.removeIf([&id](const MiniProfile &p) { return p.id() == id; });
}

QString EventFormFields::timeText(const std::optional<QDateTime> &value, int currentYear) const
{
    if (!value || !value->isValid())
        return QStringLiteral("Chọn thời gian");
    // Converted before the year is compared, so the local year counts: 20:00 UTC on 31 December
    // 2024 is 03:00 on 1 January 2025 at UTC+7, and shows as "03:00 01/01" when currentYear is
    // 2025.
    const QDateTime local = value->toLocalTime();
    const QString date = local.date().toString(local.date().year() == currentYear ? QStringLiteral("dd/MM")
                                                                                  : QStringLiteral("dd/MM/yyyy"));
    return allDay ? date : local.time().toString(QStringLiteral("HH:mm")) + QLatin1Char(' ') + date;
}

bool EventFormFields::timeInvalid() const
{
    // A missing start or end is not invalid here; canSubmit requires both separately, so such an
    // event can't be saved although missingHint may have nothing to say.
    return type == Type::Event && start && end && !(*end > *start);
}

bool EventFormFields::canSubmit() const
{
    return !missingHint().has_value() && (type == Type::DutyRoster || (start && end));
}

// The first failing rule wins, so an empty title hides the other hints until it is filled.
std::optional<QString> EventFormFields::missingHint() const
{
    if (title.trimmed().isEmpty())
        return QStringLiteral("Chưa nhập tiêu đề.");
    if (type == Type::DutyRoster && assignments.isEmpty())
        return QStringLiteral("Cần gán ít nhất 1 thứ có người trực.");
    if (timeInvalid())
        return QStringLiteral("Giờ kết thúc phải sau giờ bắt đầu.");
    return std::nullopt;
}

EventWrite EventFormFields::eventWrite() const
{
    EventWrite w;
    w.title = title.trimmed();
    // A missing time would go out as an invalid QDateTime, which canSubmit rules out beforehand.
    w.start = start.value_or(QDateTime());
    w.end = end.value_or(QDateTime());
    w.allDay = allDay;
    for (const MiniProfile &p : members)
        if (p.id())
            w.memberIds.append(*p.id());
    w.description = blankAsNone(description);
    w.location = blankAsNone(location);
    w.recur = recurrence;
    w.category = category;
    return w;
}

DutyRosterWrite EventFormFields::rosterWrite() const
{
    // The date and time come from the cadence; the form's start and end belong to events and are
    // not sent.
    DutyRosterWrite w;
    w.title = title.trimmed();
    w.description = blankAsNone(description);
    w.location = blankAsNone(location);
    w.startDate = cadence.startDate();
    w.notifyTime = cadence.notifyTimeText();
    // An assignee without an id is left out, as there is nothing to send for that weekday.
    for (auto it = assignments.cbegin(); it != assignments.cend(); ++it)
        if (it->id())
            w.weekdayAssignees.insert(it.key(), *it->id());
    return w;
}

} // namespace kv
