#include "models/people_index.h"

#include "utils/text/vn_search.h"

namespace kv {

QList<PickablePerson> pickablePeople(const QList<Profile> &profiles, const QHash<QString, QString> &departments,
                                     const QString &excludeId)
{
    QList<PickablePerson> out;
    out.reserve(profiles.size());
    for (const Profile &p : profiles) {
        if (p.isDisabled() || p.isBot() || (!excludeId.isEmpty() && p.id() == excludeId))
            continue;
        const QString department = departments.value(p.id());
        out.append({p, department, normalizeVn(p.displayName() + QLatin1Char(' ') + department)});
    }
    return out;
}

QList<const PickablePerson *> filterPeople(const QList<PickablePerson> &people, const QString &normalisedQuery)
{
    QList<const PickablePerson *> out;
    out.reserve(people.size());
    for (const PickablePerson &p : people)
        if (normalisedQuery.isEmpty() || p.key.contains(normalisedQuery))
            out.append(&p);
    return out;
}

} // namespace kv
