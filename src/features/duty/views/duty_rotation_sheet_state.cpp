/*
 * Holds a working copy of who is on duty on which weekday while the user edits it in a sheet.
 * start() loads the copy, openWeekday() switches from the overview to the people list of one day,
 * assign() or clearWeekday() changes that day and returns to the overview, and result() hands the
 * copy back. m_picking decides which of the two screens the getters describe, with 0 for the
 * overview. Profiles and departments arrive from separate providers and meet in setPeople(), which
 * rebuilds the pickable list.
 */
#include "features/duty/views/duty_rotation_sheet_state.h"

#include "features/duty/pickers/duty_cadence.h"
#include "providers/profiles_providers.h"
#include "utils/text/vn_search.h"
#include "views/provider_watch.h"

#include <QPointer>
#include <QQmlEngine>

namespace kv {

// QMap iterates by ascending key, so the list comes out in weekday order however the days were
// assigned. Missing optional values become empty strings.
QVariantList weekdayAssignmentsToVariant(const QMap<int, MiniProfile> &assign)
{
    QVariantList out;
    for (auto it = assign.cbegin(); it != assign.cend(); ++it)
        out.append(QVariantMap{{QStringLiteral("weekday"), it.key()},
                               {QStringLiteral("id"), it->id().value_or(QString())},
                               {QStringLiteral("displayName"), it->displayName()},
                               {QStringLiteral("avatarUrl"), it->avatarUrl().value_or(QString())},
                               {QStringLiteral("role"), it->role().value_or(QString())}});
    return out;
}

// The reverse of weekdayAssignmentsToVariant, tolerant of bad input. A missing or unreadable
// weekday converts to 0 and is dropped by the range test, as are Sunday (7) and entries without an
// id. If a weekday occurs twice, the later entry replaces the earlier one.
QMap<int, MiniProfile> weekdayAssignmentsFromVariant(const QVariantList &list)
{
    QMap<int, MiniProfile> out;
    for (const QVariant &v : list) {
        const QVariantMap m = v.toMap();
        const int weekday = m.value(QStringLiteral("weekday")).toInt();
        const QString id = m.value(QStringLiteral("id")).toString();
        if (weekday < 1 || weekday > 6 || id.isEmpty())
            continue;
        const QString avatar = m.value(QStringLiteral("avatarUrl")).toString();
        const QString role = m.value(QStringLiteral("role")).toString();
        // Empty strings go back to nullopt, so an absent avatar or role survives the trip through
        // QVariant as absent.
        out.insert(weekday, MiniProfile(id, m.value(QStringLiteral("displayName")).toString(),
                                        avatar.isEmpty() ? std::nullopt : std::optional<QString>(avatar),
                                        role.isEmpty() ? std::nullopt : std::optional<QString>(role)));
    }
    return out;
}

DutyRotationSheetState::DutyRotationSheetState(QObject *parent) : QObject(parent) {}

void DutyRotationSheetState::componentComplete()
{
    ProviderScope *scope = ProviderWatch::scopeOf(qmlEngine(this));
    attach(scope ? &scope->container() : nullptr);
}

// Takes the first container and ignores null or later ones, so the listeners are registered once.
void DutyRotationSheetState::attach(ProviderContainer *container)
{
    if (!container || m_container)
        return;
    m_container = container;
    QPointer<DutyRotationSheetState> self(this);
    m_subs.push_back(container->listen<AsyncValue<QList<Profile>>>(allProfilesProvider, [self](const auto &v) {
        if (!self)
            return;
        // Both flags are set before setPeople(), because it emits changed() and QML reads them at
        // that moment.
        self->m_loading = !v || v->isLoading();
        self->m_failed = v && v->state() == AsyncValue<QList<Profile>>::State::Error;
        const bool data = v && v->state() == AsyncValue<QList<Profile>>::State::Data;
        // Each listener supplies its own half and passes on the stored other half, so the two
        // providers may answer in any order. Without profile data the list becomes empty.
        self->setPeople(data ? v->value() : QList<Profile>(), self->m_departments);
    }, true));
    m_subs.push_back(container->listen<AsyncValue<QHash<QString, QString>>>(userDepartmentsProvider, [self](const auto &v) {
        if (!self)
            return;
        const bool data = v && v->state() == AsyncValue<QHash<QString, QString>>::State::Data;
        // Departments do not touch the loading or failed flags: people can be listed and picked
        // without them.
        self->setPeople(self->m_profiles, data ? v->value() : QHash<QString, QString>());
    }, true));
}

// Replaces the whole working copy and returns to the overview; entries that
// weekdayAssignmentsFromVariant rejects do not appear in it.
void DutyRotationSheetState::start(const QVariantList &assignments)
{
    m_assign = weekdayAssignmentsFromVariant(assignments);
    m_picking = 0;
    Q_EMIT changed();
}

void DutyRotationSheetState::setPeople(const QList<Profile> &profiles, const QHash<QString, QString> &departments)
{
    m_profiles = profiles;
    m_departments = departments;
    // People in hand end the loading state even if they were passed in directly and not by the
    // provider. An empty list leaves the flag as the listener set it.
    if (!profiles.isEmpty())
        m_loading = false;
    m_people = pickablePeople(profiles, departments);
    Q_EMIT changed();
}

QString DutyRotationSheetState::title() const
{
    return m_picking ? QStringLiteral("Chọn người trực") : QStringLiteral("Lịch trực theo thứ");
}

QString DutyRotationSheetState::subtitle() const
{
    return m_picking ? QString(QStringLiteral("Chọn người trực ") + dutyWeekdayLabel(m_picking))
                     : QStringLiteral("Gán 1 người cho mỗi thứ — Chủ nhật không xếp lịch");
}

QString DutyRotationSheetState::pickingLabel() const
{
    return m_picking ? dutyWeekdayLabel(m_picking) : QString();
}

QVariantList DutyRotationSheetState::weekdays() const
{
    QVariantList out;
    // Produces six rows even when nothing is assigned, so the overview keeps its shape and
    // unassigned days can be opened.
    for (int d = 1; d <= 6; ++d) {
        const auto it = m_assign.constFind(d);
        const bool assigned = it != m_assign.cend();
        out.append(QVariantMap{{QStringLiteral("weekday"), d},
                               {QStringLiteral("label"), dutyWeekdayLabel(d)},
                               {QStringLiteral("name"), assigned ? it->displayName() : QStringLiteral("Chưa chọn")},
                               {QStringLiteral("avatarUrl"), assigned ? it->avatarUrl().value_or(QString()) : QString()},
                               {QStringLiteral("assigned"), assigned}});
    }
    return out;
}

QVariantList DutyRotationSheetState::people() const
{
    QVariantList out;
    if (!m_picking)
        return out;
    // Stays empty when the day has nobody, and then no person with a real id is marked as
    // selected.
    const QString current = m_assign.contains(m_picking) ? m_assign.value(m_picking).id().value_or(QString()) : QString();
    for (const PickablePerson *p : filterPeople(m_people, m_query))
        out.append(QVariantMap{{QStringLiteral("id"), p->profile.id()},
                               {QStringLiteral("name"), p->profile.displayName()},
                               {QStringLiteral("avatarUrl"), p->profile.avatarUrl().value_or(QString())},
                               {QStringLiteral("department"), p->department},
                               {QStringLiteral("selected"), p->profile.id() == current}});
    return out;
}

// Hidden during a search, so the clear row does not mix with the matches, and on a day that has
// nobody to remove.
bool DutyRotationSheetState::showClear() const
{
    return m_picking && m_query.isEmpty() && m_assign.contains(m_picking);
}

QString DutyRotationSheetState::clearSubtitle() const
{
    return QStringLiteral("Không xếp ai trực ") + dutyWeekdayLabel(m_picking);
}

QString DutyRotationSheetState::countText() const
{
    if (m_assign.isEmpty())
        return QStringLiteral("Chưa gán thứ nào");
    // The total matches the six weekdays the map accepts: with three days set the text reads "Đã
    // gán 3/6 thứ".
    return QStringLiteral("Đã gán %1/6 thứ").arg(m_assign.size());
}

// Rejects values outside 1 to 6, which keeps both m_picking and the keys added by assign() in
// range. The search is emptied so that one day's query does not filter the next day's list.
void DutyRotationSheetState::openWeekday(int weekday)
{
    if (weekday < 1 || weekday > 6)
        return;
    m_picking = weekday;
    m_query.clear();
    Q_EMIT changed();
}

void DutyRotationSheetState::backToOverview()
{
    m_picking = 0;
    m_query.clear();
    Q_EMIT changed();
}

// The query is stored already normalized, in the form people() passes to filterPeople. Trimming
// first means that spaces alone do not count as a search.
void DutyRotationSheetState::setQuery(const QString &text)
{
    m_query = normalizeVn(text.trimmed());
    Q_EMIT changed();
}

// Looks in the full list, not the filtered one, so the result does not depend on the current
// search. An unknown id changes nothing and leaves the picker open.
void DutyRotationSheetState::assign(const QString &userId)
{
    if (!m_picking)
        return;
    for (const PickablePerson &p : std::as_const(m_people))
        if (p.profile.id() == userId) {
            // Stores a snapshot of the profile, replacing the day's former person; later profile
            // updates do not alter it.
            m_assign.insert(m_picking, MiniProfile(p.profile.id(), p.profile.displayName(), p.profile.avatarUrl(),
                                                   p.profile.role()));
            // Returns to the overview and emits changed(), so no separate signal is needed here.
            backToOverview();
            return;
        }
}

void DutyRotationSheetState::clearWeekday()
{
    if (!m_picking)
        return;
    m_assign.remove(m_picking);
    backToOverview();
}

// Can be called at any time and may be empty; canFinish() is what tells the sheet that at least
// one day is set.
QVariantList DutyRotationSheetState::result() const
{
    return weekdayAssignmentsToVariant(m_assign);
}

} // namespace kv
