/*
 * Turns a list of profiles into the rows of the staff page, split by presence. Bots are dropped
 * and search keys folded once in staffEntries; buildStaffSections then filters, splits and sorts
 * on each call. Sign-in times are joined to the offline rows by user id, and the status text is
 * left until a row is shown.
 */
#include "features/admin/hr/staff_sections.h"

#include "utils/text/relative_time.h"

#include <algorithm>

namespace kv {

std::vector<StaffEntry> staffEntries(const QList<Profile> &people)
{
    std::vector<StaffEntry> out;
    out.reserve(size_t(people.size()));
    for (const Profile &p : people) {
        if (!p.isBot())
            out.push_back(StaffEntry{p, personKeys(p)});
    }
    return out;
}

QString staffStatus(bool online, const std::optional<QDateTime> &lastSeen, const std::optional<QDateTime> &lastSignIn)
{
    if (online)
        return QStringLiteral("Đang online");
    // Presence outranks sign-in: someone seen an hour ago who signed in last week gets the
    // activity text, and the sign-in is read only when no valid last-seen time exists.
    if (lastSeen && lastSeen->isValid())
        return QStringLiteral("Hoạt động ") + RelativeTimeFormatter::format(*lastSeen);
    if (lastSignIn && lastSignIn->isValid())
        return QStringLiteral("Đăng nhập lần cuối ") + RelativeTimeFormatter::format(*lastSignIn);
    return QStringLiteral("Chưa từng đăng nhập");
}

QString StaffRow::status() const
{
    return staffStatus(online, lastSeen, lastSignIn);
}

StaffSections buildStaffSections(const std::vector<StaffEntry> &people, const PresenceState &presence,
                                 const LastSignIns &signIns, const QString &query, const QString &selfId)
{
    StaffSections out;
    out.total = int(people.size());
    const PeopleQuery q = PeopleQuery::from(query);
    struct Offline
    {
        // Points into `people`, which outlives this call, so sorting moves pointers instead of
        // whole profiles.
        const StaffEntry *entry;
        std::optional<QDateTime> lastSeen;
    };
    std::vector<const StaffEntry *> online;
    std::vector<Offline> offline;
    for (const StaffEntry &e : people) {
        const bool isOnline = presence.isOnline(e.profile.id());
        // Counted before the search test. With 10 people, 4 of them online, and a query matching
        // 2, total stays 10 and onlineCount 4 while the lists hold 2 rows.
        if (isOnline)
            ++out.onlineCount;
        if (!nameMatches(e.keys, q))
            continue;
        if (isOnline)
            online.push_back(&e);
        else
            offline.push_back({&e, presence.lastSeenOf(e.profile.id())});
    }
    std::stable_sort(online.begin(), online.end(), [](const StaffEntry *a, const StaffEntry *b) {
        return a->profile.displayName() < b->profile.displayName();
    });
    std::stable_sort(offline.begin(), offline.end(), [](const Offline &a, const Offline &b) {
        if (a.lastSeen && b.lastSeen)
            return *a.lastSeen > *b.lastSeen;
        // Exactly one of the two has a time here, and that one sorts first.
        if (a.lastSeen || b.lastSeen)
            return a.lastSeen.has_value();
        return a.entry->profile.displayName() < b.entry->profile.displayName();
    });
    const auto signInOf = [&](const QString &id) -> std::optional<QDateTime> {
        const auto it = signIns.constFind(id);
        return it == signIns.cend() ? std::nullopt : std::optional<QDateTime>(*it);
    };
    out.online.reserve(qsizetype(online.size()));
    // The times stay empty because staffStatus returns before reading them for an online person.
    for (const StaffEntry *e : online)
        out.online.append(StaffRow{e->profile, true, e->profile.id() == selfId, {}, {}});
    out.offline.reserve(qsizetype(offline.size()));
    for (const Offline &o : offline) {
        const QString &id = o.entry->profile.id();
        out.offline.append(StaffRow{o.entry->profile, false, id == selfId, o.lastSeen, signInOf(id)});
    }
    return out;
}

} // namespace kv
