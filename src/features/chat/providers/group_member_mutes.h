#pragma once

#include "features/chat/providers/group_member_rows.h"
#include "state/provider.h"

#include <QDateTime>
#include <QHash>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace kv {

// One member's mute of a group: muted, optionally until a time.
struct MemberMute
{
    bool muted = false;
    std::optional<QDateTime> mutedUntil;

    // Muted, with no end or an end after now (process clock).
    bool isMuted() const;
    bool operator==(const MemberMute &other) const = default;
};

// Every member's mute of one group (user id → mute), for the group pages. Reachable through
// find(container, groupId) while it lives, so the group list of the same provider container can pass it
// mutes made elsewhere.
class GroupMemberMutesNotifier : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool loading READ isLoading NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)

public:
    using Map = QHash<QString, MemberMute>;
    using State = AsyncValue<Map>;

    // Starts the first load at once.
    explicit GroupMemberMutesNotifier(QString groupId, QObject *parent = nullptr);

    // The live notifier of a group in `container` (never another container's), or null.
    static GroupMemberMutesNotifier *find(ProviderContainer &container, const QString &groupId);

    const QString &groupId() const { return m_groupId; }
    const State &state() const { return m_rows.state(); }
    bool isLoading() const { return state().isLoading(); }
    QString errorText() const { return state().error() ? state().error()->toString() : QString(); }
    Q_INVOKABLE bool isMemberMuted(const QString &userId) const;

    // Silences or un-silences a member without an end: shown at once, written to the member's row; on
    // failure the previous map comes back and the backend's error is returned.
    QCoro::Task<Result<void>> setMemberMute(QString userId, bool muted);
    // A mute changed elsewhere (ignored while nothing is loaded or when it is already known).
    void applyMute(const QString &userId, bool muted, std::optional<QDateTime> mutedUntil);
    // Loads again (a member joined or left); the newest load wins.
    QCoro::Task<Result<void>> refetch();

Q_SIGNALS:
    void stateChanged();

private:
    QString m_groupId;
    GroupMemberRows<Map> m_rows;
};

// Member mutes per group id. Auto-disposed.
extern const ProviderFamily<GroupMemberMutesNotifier, QString> groupMemberMutesProvider;

} // namespace kv
