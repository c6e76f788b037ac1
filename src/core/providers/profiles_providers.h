#pragma once

#include "models/profile.h"
#include "state/provider.h"

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

namespace kv {

// Everybody, ordered by display name. Re-read when invalidated (after a user-name or avatar change,
// an administrator's change of a member, a membership change); never on a timer.
extern const Provider<AsyncValue<QList<Profile>>> allProfilesProvider;

// The members of a group, each with the role they hold in the group (a bot stays "bot"), in the
// order the backend returns them.
extern const ProviderFamily<AsyncValue<QList<Profile>>, QString> groupMembersProvider;

// One person by id, or none; an empty id answers none without a query. Auto-disposed.
extern const ProviderFamily<AsyncValue<std::optional<Profile>>, QString> profileByIdProvider;

// Whether the signed-in user belongs to the board group (a deployment setting). Follows the user.
extern const Provider<AsyncValue<bool>> isBoardMemberProvider;

// User id → department name of every `employee_departments` row. Never fails: an empty map instead.
extern const Provider<AsyncValue<QHash<QString, QString>>> userDepartmentsProvider;

// A user's e-mail address from the app web API; none when the call fails.
extern const ProviderFamily<AsyncValue<std::optional<QString>>, QString> userEmailProvider;

// Re-reads every group's member list that is alive in the container.
void invalidateAllGroupMembers(ProviderContainer &container);

// Reads a group_members row embedding "profiles(*)" as the member's profile with the group role.
Result<Profile> groupMemberProfile(const QJsonObject &membershipRow);

} // namespace kv
