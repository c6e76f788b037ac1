#pragma once

// The values of the event form (one calendar event or the duty roster) and its rules: the type
// selector, the time corrections, the texts of the field buttons, when it may be saved and what it
// sends. Plain values, so that every rule is checked without a view.

#include "features/calendar/actions/calendar_actions.h"
#include "features/calendar/models/calendar_event.h"
#include "features/duty/actions/duty_feature_actions.h"
#include "features/duty/models/duty_roster.h"
#include "features/duty/pickers/duty_cadence.h"
#include "models/profile.h"

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <optional>

namespace kv {

// One entry of the type selector: six event categories and the duty roster.
struct EventTypeOption
{
    QString key;
    QString label;
    QString icon;
};
// "Công tác", "Họp", "Nghỉ phép", "Đào tạo", "Sự kiện nội bộ", "Trực nhật", "Khác", in that order.
const QList<EventTypeOption> &eventTypeOptions();
inline const QString kDutyRosterTypeKey = QStringLiteral("duty_roster");

class EventFormFields
{
public:
    enum class Type { Event, DutyRoster };

    QString title;
    QString description;
    QString location;
    std::optional<QDateTime> start;
    std::optional<QDateTime> end;
    bool allDay = false;
    EventRecurrence recurrence;
    QString category = QStringLiteral("other");
    Type type = Type::Event;
    QList<MiniProfile> members;
    QMap<int, MiniProfile> assignments;
    DutyCadence cadence;

    // A new form opened at `now`: today 09:00–10:00, the cadence from `now` at 08:00.
    static EventFormFields fresh(const QDateTime &now);
    // The quick-create draft over a fresh form: its title when present and not blank, its start and end.
    void applyDraft(const std::optional<QString> &title, const QDateTime &start, const QDateTime &end);
    // The stored event, without its creator among the members; a member id without a profile is named
    // "Thành viên".
    void fillEvent(const CalendarEvent &event, const QHash<QString, Profile> &profiles);
    // The stored roster; the type becomes the duty roster.
    void fillRoster(const DutyRoster &roster, const QHash<QString, Profile> &profiles);

    // "duty_roster" for the roster, else the category.
    QString selectedKey() const;
    // The option the selector's header shows ("Khác" for a key that matches none).
    const EventTypeOption &selectedOption() const;
    // "duty_roster" picks the roster and keeps the category; any other key picks that category.
    void selectType(const QString &key);

    // A new start keeps the current duration (one hour when there is none or it is not positive).
    void pickStart(const QDateTime &value);
    // An end at or before the start becomes start + one hour; answers the correction's toast then.
    std::optional<QString> pickEnd(const QDateTime &value, int currentYear);
    void removeMember(const QString &id);

    // "09:00 14/03", the year added outside `currentYear`, the date alone for an all-day event;
    // "Chọn thời gian" for none.
    QString timeText(const std::optional<QDateTime> &value, int currentYear) const;
    // An event whose end is not after its start.
    bool timeInvalid() const;
    bool canSubmit() const;
    // "Chưa nhập tiêu đề.", "Cần gán ít nhất 1 thứ có người trực.", "Giờ kết thúc phải sau giờ bắt
    // đầu.", or none.
    std::optional<QString> missingHint() const;

    // What a save sends: texts trimmed, a blank description or location as none.
    EventWrite eventWrite() const;
    DutyRosterWrite rosterWrite() const;
};

} // namespace kv
