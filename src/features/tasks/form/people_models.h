#pragma once

#include "models/profile.h"
#include "utils/keyed_list_model.h"

#include <QAbstractListModel>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <memory>

namespace kv {

// The people a task's people fields and the subtask editor offer: every profile that is neither a bot nor
// disabled, in the directory's order, each with its name folded once (foldPersonName), so that a keystroke
// in a search only compares.
class PeopleCandidates
{
public:
    PeopleCandidates() = default;
    explicit PeopleCandidates(const QList<Profile> &profiles);

    qsizetype size() const { return m_people.size(); }
    const Profile &at(qsizetype i) const { return m_people.at(i); }
    const QList<Profile> &people() const { return m_people; }
    // The positions whose folded name contains the folded, trimmed query (every position for an empty one).
    QList<int> matching(const QString &query) const;

private:
    QList<Profile> m_people;
    QList<QString> m_folded;
};

// The rows of a people search: the matching candidates in order, each marked when chosen. Narrowing and
// widening the search arrive as runs of removed and inserted rows.
class PeoplePickModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(QString searchText READ searchText WRITE setSearchText NOTIFY searchTextChanged)
    Q_PROPERTY(bool noMatch READ noMatch NOTIFY rowsChanged)
    Q_PROPERTY(int count READ count NOTIFY rowsChanged)

public:
    enum Role { PersonIdRole = Qt::UserRole + 1, DisplayNameRole, AvatarUrlRole, SubtitleRole, ChosenRole };
    Q_ENUM(Role)

    explicit PeoplePickModel(QObject *parent = nullptr);

    void setCandidates(std::shared_ptr<const PeopleCandidates> candidates);
    void setChosen(const QStringList &ids);

    const QString &searchText() const { return m_searchText; }
    void setSearchText(const QString &text);
    bool noMatch() const { return m_rows.isEmpty(); }
    int count() const { return int(m_rows.size()); }
    // The profile on a row (a default one outside the list).
    Q_INVOKABLE kv::Profile personAt(int row) const;
    // The candidate with that id, or none.
    std::optional<Profile> candidate(const QString &id) const;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void searchTextChanged();
    void rowsChanged();

private:
    void refilter();
    void resetRows();

    std::shared_ptr<const PeopleCandidates> m_candidates = std::make_shared<PeopleCandidates>();
    QString m_searchText;
    QList<int> m_rows;
    QSet<QString> m_chosen;
};

// The people chosen in a field, in order, for its chips.
class ChosenPeopleModel : public KeyedListModel<Profile>
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role { PersonIdRole = Qt::UserRole + 1, DisplayNameRole, AvatarUrlRole, ShortNameRole };
    Q_ENUM(Role)

    explicit ChosenPeopleModel(QObject *parent = nullptr);

    int count() const { return rowCount(); }
    QStringList ids() const;
    bool contains(const QString &id) const { return rowOf(id) >= 0; }
    void setPeople(const QList<Profile> &people) { replaceAll(people); }

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void countChanged();

protected:
    QString keyOf(const Profile &person) const override { return person.id(); }
};

// The last word of a trimmed display name split at runs of white space.
QString shortPersonName(const QString &displayName);
// A profile the form makes itself: id, display name and avatar, role "member", status "active".
Profile formProfile(const QString &id, const QString &displayName, const std::optional<QString> &avatarUrl);

} // namespace kv
