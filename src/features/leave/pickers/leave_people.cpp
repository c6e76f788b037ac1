/*
 * Thin filters over shared people lists, each returning a new list in the source order.
 */
#include "features/leave/pickers/leave_people.h"

#include "models/people_index.h"

namespace kv {

QList<MiniProfile> leaveApproverChoices(const QList<MiniProfile> &pool)
{
    QList<MiniProfile> out;
    for (const MiniProfile &p : pool)
        if (p.id() && !p.id()->isEmpty())
            out.append(p);
    return out;
}

QList<HandoverCandidate> leaveHandoverCandidates(const QList<Profile> &profiles, const QHash<QString, QString> &departments,
                                                 const QString &me, const QString &query)
{
    const QList<PickablePerson> people = pickablePeople(profiles, departments, me);
    QList<HandoverCandidate> out;
    // The matches come as pointers, so people stays in a named local until each profile and
    // department has been copied out.
    for (const PickablePerson *p : filterPeople(people, query))
        out.append({p->profile, p->department});
    return out;
}

} // namespace kv
