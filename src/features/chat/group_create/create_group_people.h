#pragma once

#include "models/profile.h"
#include "utils/keyed_list_model.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>

namespace kv {

// One person on the group creation page: the profile, their department ("" without one) and whether
// they are picked.
struct CreateGroupPerson
{
    Profile profile;
    QString department;
    bool selected = false;

    // The department, or the account role's label without one.
    QString subtitle() const;
    // The last word of the display name (the selected strip's label).
    QString shortName() const;

    bool operator==(const CreateGroupPerson &other) const = default;
};

// The people a new group can take: every profile but the signed-in user, bots and disabled accounts, in
// the order of the profile list. Their normalised names and departments are computed once per list,
// so a keystroke in the search only compares.
class CreateGroupCandidates
{
public:
    void reset(const QList<Profile> &profiles, const QHash<QString, QString> &departments, const QString &me);

    qsizetype size() const { return m_people.size(); }
    bool isEmpty() const { return m_people.isEmpty(); }
    bool contains(const QString &id) const { return m_index.contains(id); }
    const QList<CreateGroupPerson> &people() const { return m_people; }

    // Whether the person at `i` matches a query already trimmed and normalised: an empty query matches
    // everybody, else the normalised name or department must contain it.
    bool matches(qsizetype i, const QString &normalisedQuery) const;

    // The matching people, in list order, each marked selected or not.
    QList<CreateGroupPerson> matching(const QString &normalisedQuery, const QSet<QString> &selected) const;
    // The selected people, in list order.
    QList<CreateGroupPerson> picked(const QSet<QString> &selected) const;

    static bool isEligible(const Profile &profile, const QString &me);

private:
    QList<CreateGroupPerson> m_people;
    QList<QString> m_nameKeys;
    QList<QString> m_departmentKeys;
    QHash<QString, qsizetype> m_index;
};

// A list of people for the group creation page's views: the matching people or the selected strip.
// Changes arrive as inserts, removals, moves and data changes.
class CreateGroupPeopleModel : public KeyedListModel<CreateGroupPerson>
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    enum Role {
        PersonIdRole = Qt::UserRole + 1,
        DisplayNameRole,
        AvatarUrlRole,
        SubtitleRole,
        ShortNameRole,
        SelectedRole,
    };
    Q_ENUM(Role)

    explicit CreateGroupPeopleModel(QObject *parent = nullptr);

    int count() const { return rowCount(); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    void setPeople(const QList<CreateGroupPerson> &people) { replaceAll(people); }

Q_SIGNALS:
    void countChanged();

protected:
    QString keyOf(const CreateGroupPerson &person) const override { return person.profile.id(); }
};

} // namespace kv
