/*
 * Holds the values behind a form that creates or edits a calendar event or a duty roster, and
 * saves them. Attaching a container starts it: with no id set, the fields are ready at once,
 * otherwise one subscription for the record and one for the people feed tryFill, which copies them
 * into the fields. From then on the view's setters and picker answers change those fields and
 * signal the view to read its texts again. Saving copies the fields into a write, awaits the
 * matching actions object and reports the result by signals. The ids and the draft must be set
 * before the start, as later values are ignored.
 */
#include "features/duty/views/event_form_state.h"

#include "features/calendar/models/event_form_draft.h"
#include "features/calendar/models/recurrence.h"
#include "features/calendar/providers/calendar_queries.h"
#include "features/calendar/views/participants_sheet_state.h"
#include "features/duty/providers/duty_providers.h"
#include "features/duty/views/duty_rotation_sheet_state.h"
#include "feature/duty_roster_actions.h"
#include "providers/profiles_providers.h"
#include "utils/clock.h"
#include "views/provider_watch.h"
#include "widgets/app_calendar/date_pickers.h"

#include <QPointer>
#include <QQmlEngine>

#include <algorithm>

namespace kv {

EventFormState::EventFormState(QObject *parent) : QObject(parent) {}

void EventFormState::componentComplete()
{
    // With no scope for the engine a null container is passed on, so the form does not start and
    // stays in Loading until attach gets a real one.
    ProviderScope *scope = ProviderWatch::scopeOf(qmlEngine(this));
    attach(scope ? &scope->container() : nullptr);
}

void EventFormState::attach(ProviderContainer *container)
{
    // Only the first real container counts. A second start would reset the fields and add the
    // subscriptions again.
    if (!container || m_container)
        return;
    m_container = container;
    start();
}

// The route fixes the mode for the form's life: the inputs count only until the form starts.
void EventFormState::setEventId(const QString &id)
{
    if (m_started || id == m_eventId)
        return;
    m_eventId = id;
    Q_EMIT inputsChanged();
}

void EventFormState::setRosterId(const QString &id)
{
    if (m_started || id == m_rosterId)
        return;
    m_rosterId = id;
    Q_EMIT inputsChanged();
}

void EventFormState::setDraft(const QVariant &draft)
{
    if (m_started)
        return;
    m_draft = draft;
    Q_EMIT inputsChanged();
}

void EventFormState::start()
{
    // Set before anything is announced, so a handler of the signals below can no longer change the
    // ids or the draft.
    m_started = true;
    m_fields = EventFormFields::fresh(clock().now());
    if (!isEdit()) {
        // An unset draft, or one of another type, fails this test and leaves the fresh fields as
        // they are.
        if (m_draft.canConvert<EventFormDraft>()) {
            const EventFormDraft d = m_draft.value<EventFormDraft>();
            m_fields.applyDraft(d.title, d.start, d.end);
        }
        m_status = Ready;
        // Both signals are needed: title, description and location are announced by textsFilled,
        // the rest of the form's values by changed.
        Q_EMIT textsFilled();
        Q_EMIT changed();
        return;
    }
    // The listeners hold a guarded pointer, so a call that comes after the form is gone sees null
    // and returns.
    QPointer<EventFormState> self(this);
    // The record being edited, read once: its first answer fills the form.
    const auto watchRecord = [this, self](const auto &provider, auto slot) {
        using V = typename std::decay_t<decltype(provider)>::Value;
        // The slot is a pointer to member, which lets one listener body store either a roster or
        // an event. Once the status has left Loading, later values are dropped here even while the
        // subscription still exists.
        m_subs.push_back(m_container->listen<V>(provider, [self, slot](const std::shared_ptr<V> &v) {
            if (!self || self->m_status != Loading || !v || v->isLoading())
                return;
            // An error ends in Failed and an answer without a record in Missing. Both still go
            // through tryFill, which then skips the filling and only cleans up.
            if (v->hasError())
                self->m_status = Failed;
            else if (!v->value())
                self->m_status = Missing;
            else
                (*self).*slot = *v->value();
            self->tryFill();
        }, true));
    };
    // The roster id wins if both ids are set, the same precedence that pageTitle and statusText
    // use.
    if (!m_rosterId.isEmpty())
        watchRecord(dutyRosterDetailProvider(m_rosterId), &EventFormState::m_roster);
    else
        watchRecord(eventDetailProvider(m_eventId), &EventFormState::m_event);
    using P = AsyncValue<QList<Profile>>;
    m_subs.push_back(m_container->listen<P>(allProfilesProvider, [self](const std::shared_ptr<P> &v) {
        if (!self || self->m_status != Loading || !v || v->isLoading())
            return;
        // An error settles the people list too, with the map left empty, so a failed list does not
        // keep the form from opening.
        self->m_profilesSettled = true;
        if (v->state() == P::State::Data)
            for (const Profile &p : v->value())
                self->m_profiles.insert(p.id(), p);
        self->tryFill();
    }, true));
}

// Copies the record once it and the people list are there (a failed people list names everyone
// "Thành viên"), then stops watching: later changes of the record never overwrite the user's edits.
void EventFormState::tryFill()
{
    // The two answers may come in either order, and the later one fills the form. If the people
    // come first, the record is still empty and this returns; the record's own call then passes. A
    // status of Failed or Missing skips the block without waiting for the people.
    if (m_status == Loading) {
        if (!m_profilesSettled || (!m_event && !m_roster))
            return;
        if (m_roster)
            m_fields.fillRoster(*m_roster, m_profiles);
        else
            m_fields.fillEvent(*m_event, m_profiles);
        m_status = Ready;
        Q_EMIT textsFilled();
    }
    // The fields now hold what the form needs, so the loaded copies are released. The status is no
    // longer Loading, which keeps the listeners from storing new ones before the queued clear
    // runs.
    m_event.reset();
    m_roster.reset();
    m_profiles.clear();
    // Not from inside the listener that called us.
    QMetaObject::invokeMethod(this, [this] { m_subs.clear(); }, Qt::QueuedConnection);
    Q_EMIT changed();
}

QString EventFormState::pageTitle() const
{
    // Before Ready the fields do not yet reflect the record, so the roster id decides. Afterwards
    // the selected type does: a new form switched to the duty type changes from "Tạo lịch" to "Tạo
    // lịch trực".
    const bool duty = m_status == Ready ? isDuty() : !m_rosterId.isEmpty();
    if (duty)
        return isEdit() ? QStringLiteral("Sửa lịch trực") : QStringLiteral("Tạo lịch trực");
    return isEdit() ? QStringLiteral("Sửa lịch") : QStringLiteral("Tạo lịch");
}

QString EventFormState::statusText() const
{
    const bool roster = !m_rosterId.isEmpty();
    if (m_status == Failed)
        return roster ? QStringLiteral("Không tải được lịch trực.") : QStringLiteral("Không tải được sự kiện.");
    if (m_status == Missing)
        return roster ? QStringLiteral("Không tìm thấy lịch trực.") : QStringLiteral("Không tìm thấy sự kiện.");
    return {};
}

QVariantList EventFormState::typeOptions() const
{
    QVariantList out;
    const QString selected = m_fields.selectedKey();
    for (const EventTypeOption &o : eventTypeOptions()) {
        // Editing a roster disables every option, editing an event disables only the duty roster
        // one, and a new form leaves all of them open. A saved event therefore cannot turn into a
        // roster.
        const bool enabled = m_rosterId.isEmpty() && !(o.key == kDutyRosterTypeKey && !m_eventId.isEmpty());
        out.append(QVariantMap{{QStringLiteral("key"), o.key},
                               {QStringLiteral("label"), o.label},
                               {QStringLiteral("icon"), o.icon},
                               {QStringLiteral("selected"), o.key == selected},
                               {QStringLiteral("enabled"), enabled}});
    }
    return out;
}

void EventFormState::setTitle(const QString &text)
{
    if (text == m_fields.title)
        return;
    // The changed signal refreshes values such as canSubmit and hint. The title property itself is
    // announced by textsFilled, so typing does not write the text back into the input.
    m_fields.title = text;
    Q_EMIT changed();
}

void EventFormState::setDescription(const QString &text)
{
    m_fields.description = text;
}

void EventFormState::setLocation(const QString &text)
{
    m_fields.location = text;
}

void EventFormState::toggleTypeList()
{
    if (typeLocked())
        return;
    m_typeListOpen = !m_typeListOpen;
    Q_EMIT changed();
}

void EventFormState::selectType(const QString &key)
{
    // The view can call this with any string, so the rule behind "enabled" in typeOptions is
    // checked again here. The two must stay in step.
    const bool known = std::any_of(eventTypeOptions().cbegin(), eventTypeOptions().cend(),
                                   [&key](const EventTypeOption &o) { return o.key == key; });
    if (!known || typeLocked() || (key == kDutyRosterTypeKey && !m_eventId.isEmpty()))
        return;
    m_fields.selectType(key);
    m_typeListOpen = false;
    Q_EMIT changed();
}

void EventFormState::setAllDay(bool on)
{
    if (on == m_fields.allDay)
        return;
    m_fields.allDay = on;
    Q_EMIT changed();
}

int EventFormState::currentYear() const
{
    return clock().now().toLocalTime().date().year();
}

QString EventFormState::startText() const
{
    return m_fields.timeText(m_fields.start, currentYear());
}

QString EventFormState::endText() const
{
    return m_fields.timeText(m_fields.end, currentYear());
}

QString EventFormState::recurrenceText() const
{
    return recurrenceSummary(m_fields.recurrence);
}

QString EventFormState::membersText() const
{
    if (m_fields.members.isEmpty())
        return QStringLiteral("Chỉ mình tôi");
    return QString::number(m_fields.members.size()) + QStringLiteral(" người được mời");
}

QVariantList EventFormState::members() const
{
    QVariantList out;
    for (const MiniProfile &p : m_fields.members)
        out.append(QVariantMap{{QStringLiteral("id"), p.id().value_or(QString())},
                               {QStringLiteral("name"), p.displayName()},
                               {QStringLiteral("avatarUrl"), p.avatarUrl().value_or(QString())}});
    return out;
}

QString EventFormState::dutyText() const
{
    if (m_fields.assignments.isEmpty())
        return QStringLiteral("Chưa gán thứ nào");
    return QStringLiteral("Đã gán %1/6 thứ").arg(m_fields.assignments.size());
}

QVariantList EventFormState::dutyChips() const
{
    QVariantList out;
    // Gives six entries whatever is assigned, in weekday order. The iterator may be read only when
    // assigned is true, since otherwise it is the end iterator.
    for (int weekday = 1; weekday <= 6; ++weekday) {
        const auto it = m_fields.assignments.constFind(weekday);
        const bool assigned = it != m_fields.assignments.cend();
        const QString name = assigned ? it->displayName() : QStringLiteral("Chưa chọn");
        out.append(QVariantMap{{QStringLiteral("weekday"), weekday},
                               {QStringLiteral("label"), QString(dutyWeekdayLabel(weekday) + QStringLiteral(": "))},
                               {QStringLiteral("name"), name},
                               {QStringLiteral("assigned"), assigned},
                               {QStringLiteral("avatarUrl"), assigned ? it->avatarUrl().value_or(QString()) : QString()}});
    }
    return out;
}

QString EventFormState::cadenceText() const
{
    return dutyCadenceSummary(m_fields.cadence);
}

QString EventFormState::hint() const
{
    // Nothing is shown while loading or after a failed load, as statusText covers those states.
    if (m_status != Ready || m_submitting || canSubmit())
        return {};
    return m_fields.missingHint().value_or(QString());
}

void EventFormState::pickStart(QQuickItem *context)
{
    AppDatePickerArgs args;
    args.initialDate = m_fields.start;
    // An all-day form asks for a day only.
    args.withTime = !m_fields.allDay;
    args.title = QStringLiteral("Bắt đầu");
    args.defaultHour = 9;
    QPointer<EventFormState> self(this);
    DatePickers::instance()->showAppDatePicker(context, args, [self](DatePickResult r) {
        if (self && r.date)
            self->applyStart(*r.date);
    });
}

void EventFormState::pickEnd(QQuickItem *context)
{
    AppDatePickerArgs args;
    // Opens on the current end or, with none chosen, on the start. If neither is set, the picker
    // gets no initial date and no lower bound.
    args.initialDate = m_fields.end ? m_fields.end : m_fields.start;
    args.withTime = !m_fields.allDay;
    args.title = QStringLiteral("Kết thúc");
    args.firstDate = m_fields.start;
    args.defaultHour = 10;
    QPointer<EventFormState> self(this);
    DatePickers::instance()->showAppDatePicker(context, args, [self](DatePickResult r) {
        if (self && r.date)
            self->applyEnd(*r.date);
    });
}

void EventFormState::applyStart(const QDateTime &value)
{
    if (!value.isValid())
        return;
    m_fields.pickStart(value);
    Q_EMIT changed();
}

void EventFormState::applyEnd(const QDateTime &value)
{
    if (!value.isValid())
        return;
    // The fields may answer with a correction text. The view is told of the new values first, then
    // the text is shown as an error toast.
    const std::optional<QString> correction = m_fields.pickEnd(value, currentYear());
    Q_EMIT changed();
    if (correction)
        Q_EMIT toast(*correction, true);
}

QVariant EventFormState::recurrenceValue() const
{
    return QVariant::fromValue(m_fields.recurrence);
}

QDateTime EventFormState::recurrenceAnchor() const
{
    // With no start chosen, the current time serves as the anchor.
    return m_fields.start.value_or(clock().now());
}

void EventFormState::setRecurrence(const QVariant &rule)
{
    if (!rule.canConvert<EventRecurrence>())
        return;
    m_fields.recurrence = rule.value<EventRecurrence>();
    Q_EMIT changed();
}

QVariantList EventFormState::membersValue() const
{
    return miniProfilesToVariant(m_fields.members);
}

void EventFormState::setMembers(const QVariantList &people)
{
    m_fields.members = miniProfilesFromVariant(people);
    Q_EMIT changed();
}

void EventFormState::removeMember(const QString &id)
{
    m_fields.removeMember(id);
    Q_EMIT changed();
}

QVariantList EventFormState::assignmentsValue() const
{
    return weekdayAssignmentsToVariant(m_fields.assignments);
}

void EventFormState::setAssignments(const QVariantList &assignments)
{
    m_fields.assignments = weekdayAssignmentsFromVariant(assignments);
    Q_EMIT changed();
}

QVariant EventFormState::cadenceValue() const
{
    return QVariant::fromValue(m_fields.cadence);
}

void EventFormState::setCadence(const QVariant &cadence)
{
    if (!cadence.canConvert<DutyCadence>())
        return;
    m_fields.cadence = cadence.value<DutyCadence>();
    Q_EMIT changed();
}

void EventFormState::submit()
{
    // The submitting flag turns away a second press while a save is still running.
    if (!m_container || m_status != Ready || m_submitting)
        return;
    if (const std::optional<QString> missing = m_fields.missingHint()) {
        Q_EMIT toast(*missing, true);
        return;
    }
    if (!m_fields.canSubmit())
        return;
    // The returned task is not kept: a QCoro task starts at once and runs to its end even when its
    // handle is dropped.
    runSubmit();
}

QCoro::Task<> EventFormState::runSubmit()
{
    // The form may be destroyed during an await. After each one this pointer is checked before any
    // member is touched, and what the call needs lives in locals of the coroutine.
    QPointer<EventFormState> self(this);
    m_submitting = true;
    Q_EMIT changed();
    QString code;
    QString done;
    QString failure;
    if (isDuty()) {
        // The write is taken before the await, so edits made while the save runs are not part of
        // it.
        const DutyRosterWrite w = m_fields.rosterWrite();
        std::shared_ptr<DutyFeatureActions> actions = m_container->read(dutyRosterActionsProvider);
        const QString rosterId = m_rosterId;
        // An empty id means create, whose answer is a struct carrying the code; an update returns
        // the code directly.
        if (rosterId.isEmpty())
            code = (co_await actions->createRoster(w)).code;
        else
            code = co_await actions->updateRoster(rosterId, w);
        if (!self)
            co_return;
        done = rosterId.isEmpty() ? QStringLiteral("Đã tạo lịch trực.") : QStringLiteral("Đã lưu thay đổi.");
        failure = dutyRosterErrorText(code);
    } else {
        const EventWrite w = m_fields.eventWrite();
        std::shared_ptr<CalendarActions> actions = m_container->read(calendarActionsProvider);
        const QString eventId = m_eventId;
        if (eventId.isEmpty())
            code = (co_await actions->createEvent(w)).code;
        else
            code = co_await actions->updateEvent(eventId, w);
        if (!self)
            co_return;
        done = eventId.isEmpty() ? QStringLiteral("Đã tạo lịch.") : QStringLiteral("Đã lưu thay đổi.");
        failure = calendarErrorText(code);
    }
    // Cleared before the outcome is announced, so after a refusal the form keeps its values and
    // can be sent again.
    m_submitting = false;
    Q_EMIT changed();
    if (code == QLatin1String("ok")) {
        // The toast comes before saved, because saved makes the page leave.
        Q_EMIT toast(done, false);
        Q_EMIT saved();
    } else {
        Q_EMIT toast(failure, true);
    }
}

} // namespace kv
