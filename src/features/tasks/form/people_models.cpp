/*
 * Supplies the people lists of the task form: who can be offered, which of them match a search,
 * and who is chosen. PeopleCandidates holds the offered profiles, and PeoplePickModel shows a
 * subset of them as positions into that list, so its rows have meaning only together with the
 * candidates they were computed from. A new search text recomputes the positions and reports just
 * the differences. ChosenPeopleModel is a separate list with its own profiles.
 */
#include "features/tasks/form/people_models.h"

#include "features/tasks/models/name_fold.h"

#include <QJsonObject>
#include <QRegularExpression>

namespace kv {

using namespace Qt::Literals::StringLiterals;

PeopleCandidates::PeopleCandidates(const QList<Profile> &profiles)
{
    for (const Profile &p : profiles) {
        if (p.isBot() || p.isDisabled())
            continue;
        // Both lists grow together, so a position in one names the same person in the other;
        // matching relies on this.
        m_people << p;
        m_folded << foldPersonName(p.displayName());
    }
}

QList<int> PeopleCandidates::matching(const QString &query) const
{
    // The query is folded like the names, so both sides compare in the same form. The loop yields
    // positions in ascending order, which refilter needs for its merge.
    const QString q = foldPersonName(query.trimmed());
    QList<int> out;
    out.reserve(m_people.size());
    for (qsizetype i = 0; i < m_folded.size(); ++i)
        if (q.isEmpty() || m_folded.at(i).contains(q))
            out << int(i);
    return out;
}

PeoplePickModel::PeoplePickModel(QObject *parent) : QAbstractListModel(parent) {}

void PeoplePickModel::setCandidates(std::shared_ptr<const PeopleCandidates> candidates)
{
    // m_candidates is never null after this, so the other methods use it without a check.
    if (!candidates)
        candidates = std::make_shared<PeopleCandidates>();
    // Positions of the old list mean nothing in the new one: every row goes, then the matching ones come.
    if (!m_rows.isEmpty()) {
        // The rows go while the old candidates are still in place, so a view reading data during
        // the removal finds valid positions.
        beginRemoveRows({}, 0, int(m_rows.size()) - 1);
        m_rows.clear();
        endRemoveRows();
    }
    m_candidates = std::move(candidates);
    refilter();
}

void PeoplePickModel::setChosen(const QStringList &ids)
{
    const QSet<QString> next(ids.begin(), ids.end());
    // Compared as sets: a different order or repeated ids count as no change.
    if (next == m_chosen)
        return;
    m_chosen = next;
    // Only the chosen mark can differ, so views refresh that one role and the rows stay where they
    // are.
    if (!m_rows.isEmpty())
        Q_EMIT dataChanged(index(0), index(int(m_rows.size()) - 1), {ChosenRole});
}

void PeoplePickModel::setSearchText(const QString &text)
{
    if (text == m_searchText)
        return;
    m_searchText = text;
    Q_EMIT searchTextChanged();
    refilter();
}

void PeoplePickModel::refilter()
{
    const QList<int> next = m_candidates->matching(m_searchText);
    // Both lists are ascending positions in the candidates: walk them together, removing and inserting runs.
    const QList<int> old = m_rows;
    qsizetype i = 0, j = 0;
    int row = 0;
    while (i < old.size() || j < next.size()) {
        // Example: old {0, 2, 5} and next {2, 3, 5} remove row 0, keep 2, insert 3 at row 1 and
        // keep 5. `row` is the place in the edited list; it stays put after a removal because the
        // following rows move up.
        if (j == next.size() || (i < old.size() && old.at(i) < next.at(j))) {
            const qsizetype start = i;
            while (i < old.size() && (j == next.size() || old.at(i) < next.at(j)))
                ++i;
            const int n = int(i - start);
            beginRemoveRows({}, row, row + n - 1);
            m_rows.remove(row, n);
            endRemoveRows();
        } else if (i == old.size() || next.at(j) < old.at(i)) {
            const qsizetype start = j;
            while (j < next.size() && (i == old.size() || next.at(j) < old.at(i)))
                ++j;
            const int n = int(j - start);
            beginInsertRows({}, row, row + n - 1);
            // The zeros only make room; the real positions are filled in before endInsertRows
            // tells views to read them.
            m_rows.insert(row, n, 0);
            for (int k = 0; k < n; ++k)
                m_rows[row + k] = next.at(start + k);
            endInsertRows();
            row += n;
        } else {
            ++i;
            ++j;
            ++row;
        }
    }
    // Sent after every pass, even if no row changed; count and noMatch are announced through it.
    Q_EMIT rowsChanged();
}

Profile PeoplePickModel::personAt(int row) const
{
    if (row < 0 || row >= m_rows.size())
        return Profile();
    return m_candidates->at(m_rows.at(row));
}

std::optional<Profile> PeoplePickModel::candidate(const QString &id) const
{
    // Looks through all candidates and not just the visible rows, so a person hidden by the search
    // is still found.
    for (const Profile &p : m_candidates->people())
        if (p.id() == id)
            return p;
    return std::nullopt;
}

int PeoplePickModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

QVariant PeoplePickModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    // Two steps: the row gives a position, the position gives the profile.
    const Profile &p = m_candidates->at(m_rows.at(index.row()));
    switch (role) {
    case PersonIdRole:
        return p.id();
    case Qt::DisplayRole:
    case DisplayNameRole:
        return p.displayName();
    case AvatarUrlRole:
        return p.avatarUrl().value_or(QString());
    case SubtitleRole:
        return p.isAdmin() ? u"Quản trị viên"_s : u"Thành viên"_s;
    case ChosenRole:
        return m_chosen.contains(p.id());
    default:
        return {};
    }
}

QHash<int, QByteArray> PeoplePickModel::roleNames() const
{
    return {{PersonIdRole, "personId"}, {DisplayNameRole, "displayName"}, {AvatarUrlRole, "avatarUrl"},
            {SubtitleRole, "subtitle"}, {ChosenRole, "chosen"}};
}

ChosenPeopleModel::ChosenPeopleModel(QObject *parent) : KeyedListModel<Profile>(parent)
{
    // The count is taken from the rows, so it is announced whenever rows come or go.
    connect(this, &QAbstractItemModel::rowsInserted, this, &ChosenPeopleModel::countChanged);
    connect(this, &QAbstractItemModel::rowsRemoved, this, &ChosenPeopleModel::countChanged);
}

QStringList ChosenPeopleModel::ids() const
{
    QStringList out;
    for (const Profile &p : items())
        out << p.id();
    return out;
}

QVariant ChosenPeopleModel::data(const QModelIndex &index, int role) const
{
    if (!checkIndex(index, CheckIndexOption::IndexIsValid | CheckIndexOption::ParentIsInvalid))
        return {};
    const Profile &p = items().at(index.row());
    switch (role) {
    case PersonIdRole:
        return p.id();
    case Qt::DisplayRole:
    case DisplayNameRole:
        return p.displayName();
    case AvatarUrlRole:
        return p.avatarUrl().value_or(QString());
    case ShortNameRole:
        return shortPersonName(p.displayName());
    default:
        return {};
    }
}

QHash<int, QByteArray> ChosenPeopleModel::roleNames() const
{
    return {{PersonIdRole, "personId"}, {DisplayNameRole, "displayName"}, {AvatarUrlRole, "avatarUrl"},
            {ShortNameRole, "shortName"}};
}

QString shortPersonName(const QString &displayName)
{
    const QString trimmed = displayName.trimmed();
    qsizetype i = trimmed.size();
    // Walks back from the end to the nearest white space: "one two " gives "two". Without the
    // trim, the trailing space would end the walk at once and give an empty name; a single word is
    // returned whole.
    while (i > 0 && !trimmed.at(i - 1).isSpace())
        --i;
    return trimmed.mid(i);
}

Profile formProfile(const QString &id, const QString &displayName, const std::optional<QString> &avatarUrl)
{
    QJsonObject row{{u"id"_s, id}, {u"display_name"_s, displayName}, {u"role"_s, Profile::kRoleMember},
                    {u"status"_s, Profile::kStatusActive}};
    // Without an avatar the key is left out of the row altogether.
    if (avatarUrl)
        row.insert(u"avatar_url"_s, *avatarUrl);
    const Result<Profile> p = Profile::fromJson(row);
    // If fromJson rejects the row, the caller gets a default profile and no error.
    return p.ok() ? p.value() : Profile();
}

} // namespace kv
