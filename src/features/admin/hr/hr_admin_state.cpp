/*
 * Turns the staff list, presence, sign-in times, the user's own id and a search text into two list
 * models, one for people online and one for the rest. attach subscribes to four providers; their
 * updates are stored through setters that end in rebuild, which recomputes both lists together and
 * emits changed. Rows are built only in the Ready state, which setPeople enters, so other inputs
 * that arrive earlier are simply kept until then.
 */
#include "features/admin/hr/hr_admin_state.h"

#include "providers/current_user.h"
#include "providers/profiles_providers.h"
#include "utils/minute_tick.h"

namespace kv {

QVariant StaffListModel::data(const QModelIndex &index, int role) const
{
    // Rejects an invalid index, a row out of range and an index with a parent, so the row access
    // below stays in bounds.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const StaffRow &row = items().at(index.row());
    switch (role) {
    case IdRole:
        return row.profile.id();
    case ProfileRole:
        return QVariant::fromValue(row.profile);
    case DisplayNameRole:
        return row.profile.displayName();
    case AvatarUrlRole:
        return row.profile.avatarUrl().value_or(QString());
    case OnlineRole:
        return row.online;
    case StatusRole:
        return row.status();
    case LockedRole:
        return row.profile.isDisabled();
    case AdminRole:
        return row.profile.isAdmin();
    case IsSelfRole:
        return row.isSelf;
    default:
        return {};
    }
}

// QML delegates read the roles by these names, which partly differ from the enum: ProfileRole is
// "person" and LockedRole is "locked".
QHash<int, QByteArray> StaffListModel::roleNames() const
{
    return {{IdRole, "userId"},       {ProfileRole, "person"},  {DisplayNameRole, "displayName"},
            {AvatarUrlRole, "avatarUrl"}, {OnlineRole, "online"},  {StatusRole, "statusText"},
            {LockedRole, "locked"},   {AdminRole, "isAdmin"},   {IsSelfRole, "isSelf"}};
}

HrAdminState::HrAdminState(QObject *parent) : QObject(parent)
{
    // Relative times read anew each minute.
    connect(&MinuteTick::instance(), &MinuteTick::ticked, this, [this] {
        for (StaffListModel *rows : {&m_onlineRows, &m_offlineRows}) {
            // An empty list has no valid last index (0 - 1 = -1), so it is skipped. With three
            // rows the signal covers rows 0 to 2, and views ask for the status text again without
            // a rebuild.
            if (rows->rowCount() > 0)
                Q_EMIT rows->dataChanged(rows->index(0), rows->index(rows->rowCount() - 1), {StaffListModel::StatusRole});
        }
    });
}

HrAdminState::~HrAdminState() = default;

void HrAdminState::attach(ProviderContainer *container)
{
    if (!container)
        return;
    // Not owned: refresh uses this pointer later, so the container has to outlive such calls.
    m_container = container;
    QPointer<HrAdminState> self(this);

    auto [people, peopleSub] = container->watch<AsyncValue<QList<Profile>>>(
        allProfilesProvider, [self](const std::shared_ptr<AsyncValue<QList<Profile>>> &v) {
            if (!self || !v)
                return;
            // A finished error wins even when an older value is still there. During a reload that
            // still has a value, neither this branch nor the next applies, so the list stays
            // visible.
            if (v->hasError() && !v->isLoading()) {
                self->m_state = Failed;
                self->m_errorText = v->error() ? v->error()->message : QString();
                Q_EMIT self->changed();
                return;
            }
            if (v->isLoading() && !v->hasValue()) {
                self->m_state = Loading;
                Q_EMIT self->changed();
                return;
            }
            if (v->hasValue())
                self->setPeople(v->value());
        });
    m_subs.push_back(std::move(peopleSub));

    auto [presence, presenceSub] = container->watch<PresenceState>(
        presenceProvider, [self](const std::shared_ptr<PresenceState> &v) {
            if (self && v)
                self->setPresence(*v);
        });
    m_subs.push_back(std::move(presenceSub));

    auto [signIns, signInSub] = container->watch<AsyncValue<LastSignIns>>(
        lastSignInProvider, [self](const std::shared_ptr<AsyncValue<LastSignIns>> &v) {
            // Still loading or failed: nobody has a sign-in time.
            if (self && v)
                self->setSignIns(v->hasValue() ? v->value() : LastSignIns());
        });
    m_subs.push_back(std::move(signInSub));

    auto [selfId, selfSub] = container->watch<QString>(currentUserIdProvider, [self](const std::shared_ptr<QString> &v) {
        if (self)
            self->setSelfId(v ? *v : QString());
    });
    m_subs.push_back(std::move(selfSub));

    // Starting values go straight into the fields, ahead of the people, so that setPeople below
    // builds the lists once with everything in place. With neither people nor an error, the state
    // stays Loading.
    if (presence)
        m_presence = *presence;
    if (signIns && signIns->hasValue())
        m_signIns = signIns->value();
    if (selfId)
        m_selfId = *selfId;
    if (people && people->hasValue()) {
        setPeople(people->value());
    } else if (people && people->hasError()) {
        m_state = Failed;
        m_errorText = people->error() ? people->error()->message : QString();
        Q_EMIT changed();
    }
}

void HrAdminState::refresh()
{
    // The new result arrives through the subscription made in attach. Without a container this
    // does nothing.
    if (m_container)
        m_container->invalidate(allProfilesProvider);
}

void HrAdminState::setPeople(const QList<Profile> &people)
{
    m_people = staffEntries(people);
    // Has to precede rebuild, which skips the lists in any other state. It also brings the page
    // back from Failed.
    m_state = Ready;
    m_errorText.clear();
    rebuild();
}

void HrAdminState::setPresence(const PresenceState &presence)
{
    m_presence = presence;
    rebuild();
}

void HrAdminState::setSignIns(const LastSignIns &signIns)
{
    m_signIns = signIns;
    rebuild();
}

void HrAdminState::setSelfId(const QString &id)
{
    if (id == m_selfId)
        return;
    m_selfId = id;
    rebuild();
}

void HrAdminState::setQuery(const QString &query)
{
    // Writing the same text back, as a two-way binding can, stops here without a rebuild or
    // signal.
    if (query == m_query)
        return;
    m_query = query;
    rebuild();
}

void HrAdminState::rebuild()
{
    if (m_state != Ready) {
        // The signal is still needed, because the query or the state may have changed. Rows and
        // counts keep their last values.
        Q_EMIT changed();
        return;
    }
    const StaffSections sections = buildStaffSections(m_people, m_presence, m_signIns, m_query, m_selfId);
    m_total = sections.total;
    m_onlineCount = sections.onlineCount;
    // Both models are replaced before changed is emitted, since noMatch reads their row counts
    // when QML evaluates it again.
    m_onlineRows.replace(sections.online);
    m_offlineRows.replace(sections.offline);
    Q_EMIT changed();
}

} // namespace kv
