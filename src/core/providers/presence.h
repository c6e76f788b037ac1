#pragma once

#include "state/provider.h"

#include <QDateTime>
#include <QHash>
#include <QJsonArray>
#include <QJsonObject>
#include <QSet>
#include <QString>

#include <optional>

namespace kv {

// Who is online and when each user was last seen, merged from the "online-users" presence channel and
// the profiles' `last_seen_at` column. Times are local. Immutable: every change publishes a new value.
struct PresenceState
{
    static constexpr qint64 kRecentlySeenMs = 120000;

    QSet<QString> onlineIds;            // present on the channel at the last sync
    QHash<QString, QDateTime> lastSeen; // the last moment each user was known to be active
    QHash<QString, QDateTime> offlineAt; // when this client saw each user leave the channel

    // On the channel now, or seen less than 120 s ago and not seen leaving since.
    bool isOnline(const QString &userId) const;
    // Now for a user on the channel, else the last known moment (none when unknown).
    std::optional<QDateTime> lastSeenOf(const QString &userId) const;
    // The next moment after `now` at which isOnline turns false for someone online by the 120 s rule
    // alone (none when nobody is): the state does not change then, only the answers computed from it.
    std::optional<QDateTime> nextOnlineExpiry(const QDateTime &now) const;

    bool operator==(const PresenceState &other) const = default;
};

// The presence this client publishes on "online-users".
QJsonObject presencePayload(const QString &userId, const QString &deviceId);

// The ids present in a presence state as the channel keeps it: each key with at least one presence is
// a user online. A payload whose "user_id" names someone else is ignored (and logged).
QSet<QString> presentUserIds(const QHash<QString, QList<QJsonObject>> &presence);

// Merges fetched `profiles` rows ({"id", "last_seen_at"}) into a last-seen map: a row counts only when it
// has an id and a readable time, and never replaces a later entry.
QHash<QString, QDateTime> mergeLastSeenRows(QHash<QString, QDateTime> lastSeen, const QJsonArray &rows);

// The merged presence state while a user is signed in (empty otherwise). Rebuilt, with a new channel
// and a new fetch of the last-seen times, whenever the signed-in user changes. This client is present
// on the channel only while the app is in the foreground. The state is published again, unchanged,
// whenever someone's 120 s window ends on the process clock, so that online flags follow time too.
// Never disposed automatically.
extern const Provider<PresenceState> presenceProvider;

// Whether a user is online; false for an empty id.
extern const ProviderFamily<bool, QString> isUserOnlineProvider;
// When a user was last seen; none for an empty id or an unknown user.
extern const ProviderFamily<std::optional<QDateTime>, QString> userLastSeenProvider;

} // namespace kv
