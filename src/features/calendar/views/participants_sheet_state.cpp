/*
 * Keeps two lists side by side: the people who may be picked and those ticked so far. Three
 * listeners (signed-in user, profiles, departments) each replace their own input and pass the
 * other two on unchanged to setPeople(), which rebuilds the first list. The ticks come in as plain
 * maps through start() and leave in the same form through result(), so they do not depend on the
 * profiles having loaded. What the view shows is the first list filtered by the query, with the
 * ticked ids marked.
 */
#include "features/calendar/views/participants_sheet_state.h"

#include "providers/current_user.h"
#include "providers/profiles_providers.h"
#include "utils/text/vn_search.h"
#include "views/provider_watch.h"

#include <QPointer>
#include <QQmlEngine>
#include <QSet>

namespace kv {

// An absent id, avatar or role is written as an empty string; miniProfilesFromVariant() reads an
// empty avatar or role back as absent.
QVariantList miniProfilesToVariant(const QList<MiniProfile> &people)
{
    QVariantList out;
    for (const MiniProfile &p : people)
        out.append(QVariantMap{{QStringLiteral("id"), p.id().value_or(QString())},
                               {QStringLiteral("displayName"), p.displayName()},
                               {QStringLiteral("avatarUrl"), p.avatarUrl().value_or(QString())},
                               {QStringLiteral("role"), p.role().value_or(QString())}});
    return out;
}

QList<MiniProfile> miniProfilesFromVariant(const QVariantList &list)
{
    QList<MiniProfile> out;
    for (const QVariant &v : list) {
        const QVariantMap m = v.toMap();
        const QString id = m.value(QStringLiteral("id")).toString();
        // toggle() and people() match by id, so an entry without one is dropped and the result may
        // be shorter than the list given.
        if (id.isEmpty())
            continue;
        const QString avatar = m.value(QStringLiteral("avatarUrl")).toString();
        const QString role = m.value(QStringLiteral("role")).toString();
        out.append(MiniProfile(id, m.value(QStringLiteral("displayName")).toString(),
                               avatar.isEmpty() ? std::nullopt : std::optional<QString>(avatar),
                               role.isEmpty() ? std::nullopt : std::optional<QString>(role)));
    }
    return out;
}

ParticipantsSheetState::ParticipantsSheetState(QObject *parent) : QObject(parent) {}

void ParticipantsSheetState::componentComplete()
{
    ProviderScope *scope = ProviderWatch::scopeOf(qmlEngine(this));
    attach(scope ? &scope->container() : nullptr);
}

void ParticipantsSheetState::attach(ProviderContainer *container)
{
    // A second call is ignored, which keeps the three listeners from being registered twice; a
    // null container leaves room for a later call.
    if (!container || m_container)
        return;
    m_container = container;
    QPointer<ParticipantsSheetState> self(this);
    m_subs.push_back(container->listen<QString>(currentUserIdProvider, [self](const auto &v) {
        if (self)
            self->setPeople(self->m_profiles, self->m_departments, v ? *v : QString());
    }, true));
    m_subs.push_back(container->listen<AsyncValue<QList<Profile>>>(allProfilesProvider, [self](const auto &v) {
        if (!self)
            return;
        // Both flags are set before setPeople(), because that call may clear the loading flag and
        // sends the changed() that announces them.
        self->m_loading = !v || v->isLoading();
        self->m_failed = v && v->state() == AsyncValue<QList<Profile>>::State::Error;
        const bool data = v && v->state() == AsyncValue<QList<Profile>>::State::Data;
        // While there is no data the list to pick from is emptied, but m_picked is left alone, so
        // a reload or an error loses no ticks.
        self->setPeople(data ? v->value() : QList<Profile>(), self->m_departments, self->m_me);
    }, true));
    m_subs.push_back(container->listen<AsyncValue<QHash<QString, QString>>>(userDepartmentsProvider, [self](const auto &v) {
        if (!self)
            return;
        const bool data = v && v->state() == AsyncValue<QHash<QString, QString>>::State::Data;
        // Departments are optional: when they are loading or failed an empty table is used, and
        // the loading and failed flags stay as the profiles set them.
        self->setPeople(self->m_profiles, data ? v->value() : QHash<QString, QString>(), self->m_me);
    }, true));
}

void ParticipantsSheetState::start(const QVariantList &picked)
{
    m_picked = miniProfilesFromVariant(picked);
    Q_EMIT changed();
}

void ParticipantsSheetState::setPeople(const QList<Profile> &profiles, const QHash<QString, QString> &departments,
                                       const QString &me)
{
    m_profiles = profiles;
    m_departments = departments;
    m_me = me;
    // People passed in directly, without the profiles listener, also end the loading state; an
    // empty list leaves the flag as it was.
    if (!profiles.isEmpty())
        m_loading = false;
    // The keys are normalised here, once per list; a keystroke only compares.
    m_people = pickablePeople(profiles, departments, me);
    Q_EMIT changed();
}

QVariantList ParticipantsSheetState::people() const
{
    // The ticked ids are gathered in a set once, so each row needs a hash lookup instead of a walk
    // through m_picked.
    QSet<QString> ticked;
    for (const MiniProfile &p : m_picked)
        ticked.insert(p.id().value_or(QString()));
    QVariantList out;
    for (const PickablePerson *p : filterPeople(m_people, m_query))
        out.append(QVariantMap{{QStringLiteral("id"), p->profile.id()},
                               {QStringLiteral("name"), p->profile.displayName()},
                               {QStringLiteral("avatarUrl"), p->profile.avatarUrl().value_or(QString())},
                               {QStringLiteral("department"), p->department},
                               {QStringLiteral("selected"), ticked.contains(p->profile.id())}});
    return out;
}

QString ParticipantsSheetState::countText() const
{
    // Counts every tick, including people the search hides: with 3 ticked and 1 of them shown, it
    // still says 3.
    return m_picked.isEmpty() ? QStringLiteral("Chưa chọn ai") : QStringLiteral("Đã chọn %1 người").arg(m_picked.size());
}

QString ParticipantsSheetState::doneText() const
{
    return QStringLiteral("Xong (%1)").arg(m_picked.size());
}

void ParticipantsSheetState::setQuery(const QString &text)
{
    // The query is trimmed and normalised once here, so people() and shownCount() can use it as it
    // is.
    m_query = normalizeVn(text.trimmed());
    Q_EMIT changed();
}

void ParticipantsSheetState::toggle(const QString &userId)
{
    // The ticked list is searched first, so someone ticked who is no longer among the pickable
    // people can still be unticked.
    for (qsizetype i = 0; i < m_picked.size(); ++i)
        if (m_picked[i].id() == userId) {
            m_picked.removeAt(i);
            Q_EMIT changed();
            return;
        }
    // The whole list is searched, not just the rows shown, and an unknown id changes nothing. With
    // A and B ticked, toggling A twice gives B, then B and A, as a new tick goes to the end.
    for (const PickablePerson &p : std::as_const(m_people))
        if (p.profile.id() == userId) {
            m_picked.append(MiniProfile(p.profile.id(), p.profile.displayName(), p.profile.avatarUrl(), p.profile.role()));
            Q_EMIT changed();
            return;
        }
}

QVariantList ParticipantsSheetState::result() const
{
    return miniProfilesToVariant(m_picked);
}

} // namespace kv
