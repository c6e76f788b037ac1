#pragma once

// The people a picker lists and searches: each person once with the search key "name department",
// normalised once per profile list so that a keystroke only compares.

#include "models/profile.h"

#include <QHash>
#include <QList>
#include <QString>

namespace kv {

struct PickablePerson
{
    Profile profile;
    // "" when the person has none.
    QString department;
    // normalizeVn(name + " " + department).
    QString key;
};

// The profiles in their order without disabled accounts, bots and `excludeId` (none when empty).
QList<PickablePerson> pickablePeople(const QList<Profile> &profiles, const QHash<QString, QString> &departments,
                                     const QString &excludeId = QString());
// The people whose key contains `normalisedQuery`, in order; everyone for an empty query.
QList<const PickablePerson *> filterPeople(const QList<PickablePerson> &people, const QString &normalisedQuery);

} // namespace kv
