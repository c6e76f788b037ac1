/*
 * Holds the people who can join a new group and hands them out filtered by a search or by the
 * current picks. `reset` fills three parallel lists and an id index in one pass; `matching` and
 * `picked` then only read them and return copies, in the form that the model's `setPeople` takes.
 * The picks themselves are not stored here: they come in with each call as a set of ids.
 */
#include "features/chat/group_create/create_group_people.h"

#include "utils/text/vn_search.h"

namespace kv {

QString CreateGroupPerson::subtitle() const
{
    if (!department.isEmpty())
        return department;
    return profile.isAdmin() ? QStringLiteral("Quản trị viên") : QStringLiteral("Thành viên");
}

QString CreateGroupPerson::shortName() const
{
    // Runs of spaces give no empty words, so "Nguyễn Văn An " yields "An". A name without words is
    // returned unchanged.
    const QStringList words = profile.displayName().split(QLatin1Char(' '), Qt::SkipEmptyParts);
    return words.isEmpty() ? profile.displayName() : words.last();
}

bool CreateGroupCandidates::isEligible(const Profile &profile, const QString &me)
{
    return profile.id() != me && !profile.isBot() && !profile.isDisabled();
}

void CreateGroupCandidates::reset(const QList<Profile> &profiles, const QHash<QString, QString> &departments,
                                  const QString &me)
{
    // The containers are cleared and filled together: row i of each list is the same person, and
    // `matches` relies on that.
    m_people.clear();
    m_nameKeys.clear();
    m_departmentKeys.clear();
    m_index.clear();
    for (const Profile &p : profiles) {
        // A repeated id keeps its first row, so ids stay unique.
        if (!isEligible(p, me) || m_index.contains(p.id()))
            continue;
        const QString department = departments.value(p.id()).trimmed();
        // The size before the append is the new person's row, so the index entry must come first.
        m_index.insert(p.id(), m_people.size());
        m_people.append(CreateGroupPerson{p, department, false});
        m_nameKeys.append(normalizeVn(p.displayName()));
        m_departmentKeys.append(normalizeVn(department));
    }
}

bool CreateGroupCandidates::matches(qsizetype i, const QString &normalisedQuery) const
{
    // `i` must be a valid row; the query is compared as given, so the caller normalises it.
    if (normalisedQuery.isEmpty())
        return true;
    return m_nameKeys.at(i).contains(normalisedQuery)
        || (!m_departmentKeys.at(i).isEmpty() && m_departmentKeys.at(i).contains(normalisedQuery));
}

QList<CreateGroupPerson> CreateGroupCandidates::matching(const QString &normalisedQuery,
                                                         const QSet<QString> &selected) const
{
    QList<CreateGroupPerson> out;
    for (qsizetype i = 0; i < m_people.size(); ++i) {
        if (!matches(i, normalisedQuery))
            continue;
        CreateGroupPerson person = m_people.at(i);
        // The flag is set on the copy; the stored people stay unselected.
        person.selected = selected.contains(person.profile.id());
        out.append(person);
    }
    return out;
}

QList<CreateGroupPerson> CreateGroupCandidates::picked(const QSet<QString> &selected) const
{
    // Walking the people rather than the set gives list order and drops ids that are no longer
    // candidates.
    QList<CreateGroupPerson> out;
    for (const CreateGroupPerson &p : m_people) {
        if (!selected.contains(p.profile.id()))
            continue;
        CreateGroupPerson person = p;
        person.selected = true;
        out.append(person);
    }
    return out;
}

CreateGroupPeopleModel::CreateGroupPeopleModel(QObject *parent) : KeyedListModel(parent)
{
    // `count` comes from the rows, so only inserts and removals announce it; moves and data
    // changes leave it alone.
    connect(this, &QAbstractItemModel::rowsInserted, this, &CreateGroupPeopleModel::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &CreateGroupPeopleModel::countChanged);
}

QVariant CreateGroupPeopleModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const CreateGroupPerson &p = items().at(index.row());
    switch (role) {
    case PersonIdRole: return p.profile.id();
    case DisplayNameRole: return p.profile.displayName();
    case AvatarUrlRole: return p.profile.avatarUrl().value_or(QString());
    case SubtitleRole: return p.subtitle();
    case ShortNameRole: return p.shortName();
    case SelectedRole: return p.selected;
    default: return {};
    }
}

QHash<int, QByteArray> CreateGroupPeopleModel::roleNames() const
{
    return {{PersonIdRole, "personId"},   {DisplayNameRole, "displayName"}, {AvatarUrlRole, "avatarUrl"},
            {SubtitleRole, "subtitle"},   {ShortNameRole, "shortName"},     {SelectedRole, "selected"}};
}

} // namespace kv
