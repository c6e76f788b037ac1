/*
 * Folds names and e-mails into search keys and compares them with a folded query. The query
 * decides which name key is used, so both sides must be built by the functions here.
 */
#include "features/admin/people/people_index.h"

#include "utils/text/vn_search.h"

namespace kv {

PeopleQuery PeopleQuery::from(const QString &text)
{
    PeopleQuery q;
    q.lower = text.toLower();
    // "an" equals its normalized form and is compared with nameFolded; "ân" does not, so it is
    // compared with nameLower and its accent counts.
    q.plain = q.lower == normalizeVn(q.lower);
    return q;
}

PersonKeys personKeys(const Profile &profile)
{
    PersonKeys keys;
    keys.nameLower = profile.displayName().toLower();
    keys.nameFolded = normalizeVn(profile.displayName());
    keys.emailLower = profile.email().value_or(QString()).toLower();
    return keys;
}

bool nameMatches(const PersonKeys &keys, const PeopleQuery &query)
{
    if (query.isEmpty())
        return true;
    return query.plain ? keys.nameFolded.contains(query.lower) : keys.nameLower.contains(query.lower);
}

bool nameOrEmailMatches(const PersonKeys &keys, const PeopleQuery &query)
{
    return nameMatches(keys, query) || (!query.isEmpty() && keys.emailLower.contains(query.lower));
}

} // namespace kv
