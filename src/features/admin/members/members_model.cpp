/*
 * Presents the accounts as a filtered list model fed by two providers, the viewer's profile and
 * the list of people. m_people holds the full list and m_rows the ascending indexes that match the
 * query, so filtering changes only m_rows. A change of people or query ends in applyFilter, which
 * turns the difference into row signals. Sign-in e-mails take another path: reading EmailRole as
 * an administrator starts a lookup, and its answer comes back later as dataChanged.
 */
#include "features/admin/members/members_model.h"

#include "providers/current_user.h"
#include "providers/profiles_providers.h"

namespace kv {

MembersModel::MembersModel(QObject *parent) : QAbstractListModel(parent) {}

MembersModel::~MembersModel() = default;

void MembersModel::attach(ProviderContainer *container)
{
    if (!container)
        return;
    m_container = container;
    QPointer<MembersModel> self(this);
    // watch hands back the present value along with the subscription, and the callback covers
    // later changes, so the present value is applied by hand below.
    auto [viewer, viewerSub] = container->watch<std::optional<Profile>>(currentProfileProvider, [self](const std::shared_ptr<std::optional<Profile>> &v) {
        if (self)
            self->setViewer(v ? *v : std::nullopt);
    });
    m_subs.push_back(std::move(viewerSub));
    setViewer(viewer ? *viewer : std::nullopt);
    const auto apply = [self](const std::shared_ptr<AsyncValue<QList<Profile>>> &v) {
        if (!self || !v)
            return;
        // A value is tested before an error, so a list that still holds a value beside an error
        // keeps its rows and stays Ready. The rows are set before the state changes, so a view
        // that reacts to Ready already finds them.
        if (v->hasValue())
            self->setPeople(v->value());
        const State next = v->hasValue() ? Ready : v->hasError() ? Failed : Loading;
        if (next != self->m_state) {
            self->m_state = next;
            Q_EMIT self->stateChanged();
        }
    };
    auto [people, peopleSub] = container->watch<AsyncValue<QList<Profile>>>(allProfilesProvider, apply);
    m_subs.push_back(std::move(peopleSub));
    apply(people);
}

void MembersModel::reload()
{
    if (m_container)
        m_container->invalidate(allProfilesProvider);
}

void MembersModel::setViewer(const std::optional<Profile> &viewer)
{
    // Both old facts are taken before m_viewer is overwritten. The id and the administrator flag
    // are all that data() reads from the viewer, so a new profile that changes neither needs no
    // signal.
    const bool wasAdmin = viewerIsAdmin();
    const QString wasId = m_viewer ? m_viewer->id() : QString();
    m_viewer = viewer;
    if (wasAdmin != viewerIsAdmin() || wasId != (m_viewer ? m_viewer->id() : QString())) {
        Q_EMIT viewerChanged();
        // IsSelfRole depends on the viewer's id and EmailRole on the administrator flag; the other
        // roles come from the row's own profile.
        if (!m_rows.isEmpty())
            Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), {IsSelfRole, EmailRole});
    }
}

void MembersModel::setPeople(const QList<Profile> &people)
{
    // The rows shown are removed first: their indexes point into the old list.
    if (!m_rows.isEmpty()) {
        beginRemoveRows({}, 0, int(m_rows.size()) - 1);
        m_rows.clear();
        endRemoveRows();
    }
    m_people.clear();
    m_people.reserve(size_t(people.size()));
    for (const Profile &p : people)
        m_people.push_back(Entry{p, personKeys(p)});
    applyFilter();
}

void MembersModel::setQuery(const QString &text)
{
    // Normalized before comparing, so typing a trailing space or changing case does not filter
    // again.
    const QString q = text.trimmed().toLower();
    if (q == m_query)
        return;
    m_query = q;
    Q_EMIT queryChanged();
    applyFilter();
}

// Rewrites m_rows to the matching indexes while announcing just the differences, so that a view
// can keep its position and delegates for rows that stay. Both lists ascend, which lets one pass
// compare their heads. From [0,2,3] to [0,1,3]: 0 is kept, 1 is inserted giving [0,1,2,3], 2 is
// removed, and 3 is kept.
void MembersModel::applyFilter()
{
    const PeopleQuery query = PeopleQuery::from(m_query);
    QList<int> next;
    next.reserve(qsizetype(m_people.size()));
    for (int i = 0; i < int(m_people.size()); ++i) {
        if (nameOrEmailMatches(m_people[size_t(i)].keys, query))
            next.append(i);
    }
    // Both lists follow the people's order: walk them together, removing and inserting in place.
    const int before = int(m_rows.size());
    int row = 0;
    int j = 0;
    while (row < int(m_rows.size()) || j < int(next.size())) {
        if (row < int(m_rows.size()) && j < int(next.size()) && m_rows[row] == next[j]) {
            ++row;
            ++j;
        } else if (j >= int(next.size()) || (row < int(m_rows.size()) && m_rows[row] < next[j])) {
            int end = row;
            // Extends the removal over neighbouring rows that also precede the next wanted index,
            // so one signal pair covers the run.
            while (end + 1 < int(m_rows.size()) && (j >= int(next.size()) || m_rows[end + 1] < next[j]))
                ++end;
            beginRemoveRows({}, row, end);
            m_rows.remove(row, end - row + 1);
            endRemoveRows();
        } else {
            int end = j;
            // Gathers the wanted indexes that belong before the current row, so they go in as one
            // block.
            while (end + 1 < int(next.size()) && (row >= int(m_rows.size()) || next[end + 1] < m_rows[row]))
                ++end;
            beginInsertRows({}, row, row + (end - j));
            for (int k = j; k <= end; ++k)
                m_rows.insert(row + (k - j), next[k]);
            endInsertRows();
            // Steps past the inserted block, whose rows already match next[j..end].
            row += end - j + 1;
            j = end + 1;
        }
    }
    if (before != int(m_rows.size()))
        Q_EMIT countChanged();
}

int MembersModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant MembersModel::data(const QModelIndex &index, int role) const
{
    // A stale or foreign index stops here, which keeps the two lookups below in range.
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Profile &p = m_people[size_t(m_rows.at(index.row()))].profile;
    switch (role) {
    case IdRole:
        return p.id();
    case ProfileRole:
        return QVariant::fromValue(p);
    case DisplayNameRole:
        return p.displayName();
    case AvatarUrlRole:
        return p.avatarUrl().value_or(QString());
    case RolePillRole:
        return p.isBot() ? QString() : p.isAdmin() ? QStringLiteral("Admin") : QStringLiteral("Thành viên");
    case LockedRole:
        return p.isDisabled();
    case IsBotRole:
        return p.isBot();
    case IsSelfRole:
        return m_viewer && m_viewer->id() == p.id();
    case EmailRole:
        // Tested on each read, so e-mails already cached are hidden once the viewer is no longer
        // an administrator.
        if (!viewerIsAdmin())
            return QString();
        lookUpEmail(p.id());
        return m_emails.value(p.id());
    default:
        return {};
    }
}

QHash<int, QByteArray> MembersModel::roleNames() const
{
    return {{IdRole, "userId"},      {ProfileRole, "person"},  {DisplayNameRole, "displayName"},
            {AvatarUrlRole, "avatarUrl"}, {RolePillRole, "rolePill"}, {LockedRole, "locked"},
            {IsBotRole, "isBot"},    {IsSelfRole, "isSelf"},   {EmailRole, "email"}};
}

QString MembersModel::knownEmail(const QString &userId) const
{
    return viewerIsAdmin() ? m_emails.value(userId) : QString();
}

// Starts the watch for one person's sign-in e-mail, at most once per id. It is reached from the
// const data(), which is why the two e-mail hashes are mutable.
void MembersModel::lookUpEmail(const QString &userId) const
{
    // The stored subscription doubles as the mark that this person's lookup has begun; without it
    // each repaint would watch again.
    if (!m_container || userId.isEmpty() || m_emailSubs.contains(userId))
        return;
    // The callback has to emit dataChanged, which a const model cannot do.
    auto *self = const_cast<MembersModel *>(this);
    QPointer<MembersModel> guard(self);
    const auto take = [guard, userId](const std::shared_ptr<AsyncValue<std::optional<QString>>> &v) {
        if (!guard || !v || !v->hasValue() || !v->value())
            return;
        // The queued call below and the watch can both deliver the same answer; the second one
        // stops here and emits nothing.
        if (guard->m_emails.value(userId) == *v->value())
            return;
        guard->m_emails.insert(userId, *v->value());
        // The row is searched for when the answer arrives, since filtering may have moved it. A
        // person hidden by the filter gets no signal, but the cached e-mail is there when the row
        // returns.
        for (int row = 0; row < int(guard->m_rows.size()); ++row) {
            if (guard->m_people[size_t(guard->m_rows[row])].profile.id() == userId)
                Q_EMIT guard->dataChanged(guard->index(row), guard->index(row), {EmailRole});
        }
    };
    auto [value, sub] = m_container->watch<AsyncValue<std::optional<QString>>>(userEmailProvider(userId), take);
    m_emailSubs.insert(userId, std::make_shared<ProviderSubscription>(std::move(sub)));
    // An answer already there is taken after this read ends.
    QMetaObject::invokeMethod(self, [take, value] { take(value); }, Qt::QueuedConnection);
}

} // namespace kv
