#pragma once

#include "models/profile.h"

#include <QList>
#include <QString>

namespace kv {

// A search over people by name (and e-mail), with each name folded once when the list arrives, so that
// a keystroke only compares. Name matching is vnContains's: a query without Vietnamese accents matches
// accented names, a query with accents must match the lower-cased name as written.
struct PersonKeys
{
    QString nameLower;
    QString nameFolded; // normalizeVn
    QString emailLower; // the profile row's e-mail
};

struct PeopleQuery
{
    QString lower;
    bool plain = true; // the query has no accents: compare folded names
    bool isEmpty() const { return lower.isEmpty(); }

    static PeopleQuery from(const QString &text);
};

PersonKeys personKeys(const Profile &profile);
bool nameMatches(const PersonKeys &keys, const PeopleQuery &query);
// The name, or the stored e-mail containing the lower-cased query.
bool nameOrEmailMatches(const PersonKeys &keys, const PeopleQuery &query);

} // namespace kv
