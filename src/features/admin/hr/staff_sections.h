#pragma once

#include "features/admin/hr/last_sign_in.h"
#include "features/admin/people/people_index.h"
#include "models/profile.h"
#include "providers/presence.h"

#include <QDateTime>
#include <QList>
#include <QString>

#include <optional>
#include <vector>

namespace kv {

// One person's row on the HR admin page.
struct StaffRow
{
    Profile profile;
    bool online = false;
    bool isSelf = false;
    std::optional<QDateTime> lastSeen;
    std::optional<QDateTime> lastSignIn;

    // "Đang online", "Hoạt động …", "Đăng nhập lần cuối …" or "Chưa từng đăng nhập", read when shown so
    // that a rebuild formats no times.
    QString status() const;

    bool operator==(const StaffRow &other) const = default;
};

struct StaffSections
{
    QList<StaffRow> online;
    QList<StaffRow> offline;
    int total = 0;       // everybody but bots, whatever the search
    int onlineCount = 0; // of those, online now
};

// A person (not a bot) with the keys the search compares, folded once per list.
struct StaffEntry
{
    Profile profile;
    PersonKeys keys;
};
std::vector<StaffEntry> staffEntries(const QList<Profile> &people);

// The two sections: online people by name (code-unit order), then offline people by last seen, newest
// first, with never-seen people last in name order. `query` is matched as typed against names.
StaffSections buildStaffSections(const std::vector<StaffEntry> &people, const PresenceState &presence,
                                 const LastSignIns &signIns, const QString &query, const QString &selfId);

// The status line of one person.
QString staffStatus(bool online, const std::optional<QDateTime> &lastSeen, const std::optional<QDateTime> &lastSignIn);

} // namespace kv
