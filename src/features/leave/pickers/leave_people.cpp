#include "features/leave/pickers/leave_people.h"

#include "utils/text/vn_search.h"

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
    QList<HandoverCandidate> out;
    for (const Profile &p : profiles) {
        if (p.id() == me || p.isDisabled() || p.isBot())
            continue;
        const QString department = departments.value(p.id());
        if (!query.isEmpty() && !normalizeVn(p.displayName() + QLatin1Char(' ') + department).contains(query))
            continue;
        out.append({p, department});
    }
    return out;
}

} // namespace kv
