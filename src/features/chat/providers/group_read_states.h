#pragma once

#include "features/chat/providers/group_member_rows.h"
#include "state/provider.h"

#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace kv {

// How far one other member of a group has read.
struct MemberRead
{
    QString userId;
    QString displayName = QStringLiteral("Người dùng");
    std::optional<QString> avatarUrl;
    std::optional<QDateTime> lastReadAt;

    // From a group_members row selected with profiles(display_name, avatar_url); none without a text user_id.
    static std::optional<MemberRead> fromRow(const QJsonObject &row);
    bool operator==(const MemberRead &other) const = default;
};

// The read states of the other members of one group, in the backend's row order. While it lives it is
// reachable through find(container, groupId), so the group list of the same provider container can pass
// it other members' read marks and make it reload when members join or leave.
class GroupReadStatesNotifier : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool loading READ isLoading NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(QVariantList members READ membersForView NOTIFY stateChanged)

public:
    using State = AsyncValue<QList<MemberRead>>;

    // Starts the first load at once; `userId` is the signed-in user, whose own row is left out.
    GroupReadStatesNotifier(QString groupId, QString userId, QObject *parent = nullptr);

    // The live notifier of a group in `container` (never another container's), or null.
    static GroupReadStatesNotifier *find(ProviderContainer &container, const QString &groupId);

    const QString &groupId() const { return m_groupId; }
    const State &state() const { return m_rows.state(); }
    bool isLoading() const { return state().isLoading(); }
    QString errorText() const { return state().error() ? state().error()->toString() : QString(); }
    QVariantList membersForView() const;

    // Replaces one member's read time (ignored while nothing is loaded, for the signed-in user and for
    // members not in the list).
    void applyReadState(const QString &userId, std::optional<QDateTime> lastReadAt);
    // Loads again, keeping the current list until the answer arrives; the newest load wins.
    QCoro::Task<Result<void>> reload();

Q_SIGNALS:
    void stateChanged();

private:
    QString m_groupId;
    QString m_userId;
    GroupMemberRows<QList<MemberRead>> m_rows;
};

// Read states per group id. Auto-disposed; follows the signed-in user.
extern const ProviderFamily<GroupReadStatesNotifier, QString> groupReadStatesProvider;

} // namespace kv
