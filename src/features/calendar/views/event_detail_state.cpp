/*
 * Backs the event detail page: it listens to providers for one event, its skipped occurrences, the
 * profiles and the current user, and turns them into rows, texts and flags for QML. Setting the
 * event id or attaching a container restarts the listening, and every delivery updates the fields
 * and emits changed. Cancelling or changing occurrences goes from an ask method through a confirm
 * dialog to a guarded call, then to a coroutine that reports through finished. The m_busy flag is
 * shared by both actions, so one excludes the other.
 */
#include "features/calendar/views/event_detail_state.h"

#include "features/calendar/actions/calendar_actions.h"
#include "features/calendar/models/recurrence.h"
#include "features/calendar/providers/calendar_queries.h"
#include "providers/current_user.h"
#include "providers/profiles_providers.h"
#include "views/provider_watch.h"
#include "widgets/dialog_controller.h"

#include <QPointer>
#include <QQmlEngine>

#include <algorithm>

namespace kv {

EventDetailState::EventDetailState(QObject *parent) : QObject(parent) {}

// QML has set the initial properties by now, so an eventId bound in markup is already stored and
// the listening starts with it. Without a scope the container is null and the page stays at
// Loading.
void EventDetailState::componentComplete()
{
    ProviderScope *scope = ProviderWatch::scopeOf(qmlEngine(this));
    attach(scope ? &scope->container() : nullptr);
}

void EventDetailState::attach(ProviderContainer *container)
{
    // The first container wins: a null or a second one is ignored, so subscriptions of two
    // containers are not mixed.
    if (!container || m_container)
        return;
    m_container = container;
    subscribe();
}

void EventDetailState::setEventId(const QString &id)
{
    // Setting the same id again must not subscribe anew, which would drop the loaded event and put
    // the page back to Loading.
    if (id == m_eventId)
        return;
    m_eventId = id;
    Q_EMIT eventIdChanged();
    subscribe();
}

void EventDetailState::subscribe()
{
    // Old handles and the old event's data go first, so a new id does not show the previous event
    // while it loads. Profiles and the user id do not depend on the event and stay until their
    // listeners replace them.
    m_subs.clear();
    m_event.reset();
    m_skipped.clear();
    m_status = Loading;
    // The reset still has to be announced here, because no listener will follow to do it.
    if (!m_container || m_eventId.isEmpty()) {
        Q_EMIT changed();
        return;
    }
    QPointer<EventDetailState> self(this);
    m_subs.push_back(m_container->listen<AsyncValue<std::optional<CalendarEvent>>>(
        eventDetailProvider(m_eventId), [self](const auto &v) {
            if (!self)
                return;
            using V = AsyncValue<std::optional<CalendarEvent>>;
            // A reload keeps the event on screen: with an event held, Loading changes nothing.
            // After Failed or Missing no event is held, so the status does return to Loading.
            if (!v || v->state() == V::State::Loading) {
                if (!self->m_event)
                    self->m_status = Loading;
            } else if (v->state() == V::State::Error) {
                self->m_status = Failed;
                self->m_event.reset();
            } else {
                // A successful answer may hold no event; that is Missing, as opposed to Failed for
                // an error.
                self->m_event = v->value();
                self->m_status = v->value() ? Loaded : Missing;
            }
            Q_EMIT self->changed();
        }, true));
    m_subs.push_back(m_container->listen<AsyncValue<QList<qint64>>>(eventSkipsForProvider(m_eventId), [self](const auto &v) {
        if (!self)
            return;
        // Loading and errors count as no skips. Sorting the epoch values ascending puts
        // skippedDays() and skippedStarts() in date order.
        const bool data = v && v->state() == AsyncValue<QList<qint64>>::State::Data;
        self->m_skipped = data ? v->value() : QList<qint64>();
        std::sort(self->m_skipped.begin(), self->m_skipped.end());
        Q_EMIT self->changed();
    }, true));
    m_subs.push_back(m_container->listen<AsyncValue<QList<Profile>>>(allProfilesProvider, [self](const auto &v) {
        if (!self)
            return;
        // Rebuilt whole on each delivery, so a removed profile does not linger; until data arrives
        // participants() uses its placeholders.
        self->m_profiles.clear();
        if (v && v->state() == AsyncValue<QList<Profile>>::State::Data)
            for (const Profile &p : v->value())
                self->m_profiles.insert(p.id(), p);
        Q_EMIT self->changed();
    }, true));
    m_subs.push_back(m_container->listen<QString>(currentUserIdProvider, [self](const auto &v) {
        if (!self)
            return;
        self->m_me = v ? *v : QString();
        Q_EMIT self->changed();
    }, true));
}

QColor EventDetailState::color() const
{
    return m_event ? eventColor(m_event->id()) : QColor();
}

QVariantList EventDetailState::rows() const
{
    QVariantList out;
    if (!m_event)
        return out;
    const auto add = [&out](const QString &icon, const QString &label, const QString &value) {
        out.append(QVariantMap{{QStringLiteral("icon"), icon}, {QStringLiteral("label"), label}, {QStringLiteral("value"), value}});
    };
    add(QStringLiteral("clock"), QStringLiteral("Thời gian"), m_event->whenText(m_event->start()));
    add(QStringLiteral("sync"), QStringLiteral("Lặp lại"), recurrenceSummary(m_event->recurrence()));
    add(QStringLiteral("tag"), QStringLiteral("Loại việc"), eventCategoryLabel(m_event->category()));
    // Trimmed before the test, so a location of spaces alone gives no row; the description is
    // treated likewise.
    const QString location = m_event->location().value_or(QString()).trimmed();
    if (!location.isEmpty())
        add(QStringLiteral("pin"), QStringLiteral("Địa điểm"), location);
    add(QStringLiteral("person"), QStringLiteral("Người tạo"),
        m_event->creator() ? m_event->creator()->displayName() : QStringLiteral("Không rõ"));
    const QString description = m_event->description().value_or(QString()).trimmed();
    if (!description.isEmpty())
        add(QStringLiteral("file-document"), QStringLiteral("Mô tả"), description);
    return out;
}

QString EventDetailState::participantsHeading() const
{
    // Counts member ids, not known profiles, so it agrees with participants(): three ids with one
    // known profile give 3 here and three entries there.
    return QStringLiteral("Người tham gia (%1)").arg(m_event ? m_event->memberIds().size() : 0);
}

QVariantList EventDetailState::participants() const
{
    QVariantList out;
    if (!m_event)
        return out;
    for (const QString &id : m_event->memberIds()) {
        const auto it = m_profiles.constFind(id);
        const bool known = it != m_profiles.cend();
        out.append(QVariantMap{{QStringLiteral("name"), known ? it->displayName() : QStringLiteral("Thành viên")},
                               {QStringLiteral("avatarName"), known ? it->displayName() : QStringLiteral("?")},
                               {QStringLiteral("avatarUrl"), known ? it->avatarUrl().value_or(QString()) : QString()}});
    }
    return out;
}

QStringList EventDetailState::skippedDays() const
{
    QStringList out;
    // The day depends on the local zone: an instant at 18:00 UTC on 4 March reads 05/03 at UTC+7.
    for (qint64 ms : m_skipped)
        out << QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime).toString(QStringLiteral("dd/MM/yyyy"));
    return out;
}

bool EventDetailState::showActions() const
{
    // The empty test keeps an unknown user from matching an event whose createdBy is empty.
    return m_event && !m_me.isEmpty() && m_event->createdBy() == m_me && m_event->isActive();
}

QVariant EventDetailState::cancelConfirm() const
{
    // Joined with + and not with arg(), so a title containing "%1" appears as typed.
    const QString quoted = QStringLiteral("\"") + title() + QStringLiteral("\"");
    const QString tail = QStringLiteral(" sẽ bị huỷ và thôi nhắc. Người tham gia sẽ nhận được thông báo.");
    if (repeating())
        return QVariantMap{{QStringLiteral("title"), QStringLiteral("Huỷ cả chuỗi?")},
                           {QStringLiteral("message"), QString(QStringLiteral("Toàn bộ các buổi của ") + quoted + tail)}};
    return QVariantMap{{QStringLiteral("title"), QStringLiteral("Huỷ sự kiện?")}, {QStringLiteral("message"), QString(quoted + tail)}};
}

namespace {

// Items that do not convert to a valid date-time are dropped, and a missing key gives an empty
// list.
QList<QDateTime> dateTimes(const QVariant &v)
{
    QList<QDateTime> out;
    for (const QVariant &item : v.toList())
        if (item.toDateTime().isValid())
            out.append(item.toDateTime());
    return out;
}

OccurrenceChanges changesOf(const QVariantMap &m)
{
    // Restore comes before skip; both lists have the same type, so the compiler would not notice a
    // swap.
    return {dateTimes(m.value(QStringLiteral("restore"))), dateTimes(m.value(QStringLiteral("skip")))};
}

} // namespace

QString EventDetailState::changesMessage(const OccurrenceChanges &c)
{
    QStringList paragraphs;
    if (!c.skip.isEmpty())
        paragraphs << QStringLiteral("Bỏ %1 buổi (").arg(c.skip.size()) + occurrenceListText(c.skip)
                          + QStringLiteral(") — không diễn ra và không được nhắc.");
    if (!c.restore.isEmpty())
        paragraphs << QStringLiteral("Mở lại %1 buổi (").arg(c.restore.size()) + occurrenceListText(c.restore)
                          + QStringLiteral(") — diễn ra như cũ.");
    paragraphs << QStringLiteral("Người tham gia sẽ nhận được thông báo.");
    return paragraphs.join(QStringLiteral("\n\n"));
}

QString EventDetailState::changesMessage(const QVariantMap &changes) const
{
    return changesMessage(changesOf(changes));
}

QString EventDetailState::changesDoneText(int skipped, int restored)
{
    // Counts of 2 and 1 give "Đã bỏ 2 buổi và mở lại 1 buổi."; with nothing skipped the last
    // return applies.
    if (skipped > 0 && restored > 0)
        return QStringLiteral("Đã bỏ %1 buổi và mở lại %2 buổi.").arg(skipped).arg(restored);
    if (skipped > 0)
        return QStringLiteral("Đã bỏ %1 buổi.").arg(skipped);
    return QStringLiteral("Đã mở lại %1 buổi.").arg(restored);
}

QVariant EventDetailState::eventValue() const
{
    // Without an event this is an invalid QVariant, which QML sees as undefined.
    return m_event ? QVariant::fromValue(*m_event) : QVariant();
}

QVariantList EventDetailState::skippedStarts() const
{
    QVariantList out;
    for (qint64 ms : m_skipped)
        out.append(QDateTime::fromMSecsSinceEpoch(ms, Qt::LocalTime));
    return out;
}

void EventDetailState::askCancel()
{
    if (!m_event || m_busy)
        return;
    const QVariantMap ask = cancelConfirm().toMap();
    ConfirmOptions options;
    options.destructive = true;
    options.icon = QStringLiteral("delete");
    // The answer comes later, when this object may be gone; cancelEvent() also checks the state
    // again, as it may have changed meanwhile.
    QPointer<EventDetailState> self(this);
    DialogController::instance()->showAppConfirm(QStringLiteral("Huỷ lịch"), ask.value(QStringLiteral("message")).toString(),
                                                 ask.value(QStringLiteral("title")).toString(), options, [self](bool yes) {
                                                     if (self && yes)
                                                         self->cancelEvent();
                                                 });
}

void EventDetailState::askChanges(const QVariantMap &changes)
{
    const OccurrenceChanges c = changesOf(changes);
    if (!m_event || m_busy || c.isEmpty())
        return;
    ConfirmOptions options;
    // Skipping even one occurrence makes the dialog destructive; restoring alone does not.
    options.destructive = !c.skip.isEmpty();
    QPointer<EventDetailState> self(this);
    DialogController::instance()->showAppConfirm(QStringLiteral("Cập nhật"), changesMessage(c),
                                                 QStringLiteral("Cập nhật các buổi?"), options, [self, changes](bool yes) {
                                                     if (self && yes)
                                                         self->applyChanges(changes);
                                                 });
}

void EventDetailState::cancelEvent()
{
    if (!m_container || !m_event || m_busy)
        return;
    runCancel(m_event->id());
}

void EventDetailState::applyChanges(const QVariantMap &changes)
{
    const OccurrenceChanges c = changesOf(changes);
    if (!m_container || !m_event || m_busy || c.isEmpty())
        return;
    runChanges(m_event->id(), c);
}

// The id is taken by value so that the coroutine owns it across the await, even if the page moves
// to another event.
QCoro::Task<> EventDetailState::runCancel(QString id)
{
    QPointer<EventDetailState> self(this);
    // Set before the first await, so a second call is turned away while this one runs.
    m_busy = true;
    Q_EMIT changed();
    std::shared_ptr<CalendarActions> actions = m_container->read(calendarActionsProvider);
    const QString code = co_await actions->deleteEvent(id);
    // The object may have been destroyed during the await, so no member is touched before this
    // test.
    if (!self)
        co_return;
    // Cleared before finished is emitted, so a handler can start another action. The second
    // argument flags an error; the third is true after a successful cancel and false for
    // occurrence changes.
    m_busy = false;
    Q_EMIT changed();
    const bool ok = code == QLatin1String("ok");
    Q_EMIT finished(ok ? QStringLiteral("Đã huỷ lịch.") : calendarErrorText(code), !ok, ok);
}

QCoro::Task<> EventDetailState::runChanges(QString id, OccurrenceChanges changes)
{
    QPointer<EventDetailState> self(this);
    m_busy = true;
    Q_EMIT changed();
    std::shared_ptr<CalendarActions> actions = m_container->read(calendarActionsProvider);
    QString error;
    if (!changes.skip.isEmpty()) {
        const QString code = co_await actions->skipOccurrences(id, changes.skip);
        if (!self)
            co_return;
        if (code != QLatin1String("ok"))
            error = calendarErrorText(code);
    }
    // Restoring runs when the skip succeeded or none was asked; after a failed skip its error is
    // reported instead.
    if (error.isEmpty() && !changes.restore.isEmpty()) {
        const QString code = co_await actions->unskipOccurrences(id, changes.restore);
        if (!self)
            co_return;
        if (code != QLatin1String("ok"))
            error = calendarErrorText(code);
    }
    m_busy = false;
    Q_EMIT changed();
    if (!error.isEmpty())
        Q_EMIT finished(error, true, false);
    else
        Q_EMIT finished(changesDoneText(int(changes.skip.size()), int(changes.restore.size())), false, false);
}

} // namespace kv
