#pragma once

#include "features/chat/models/group.h"
#include "features/group_info/group_info_common.h"
#include "features/group_info/members/member_list_model.h"
#include "features/group_info/rights/group_rights.h"
#include "models/profile.h"
#include "state/async_value.h"
#include "state/provider.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <chrono>
#include <optional>
#include <vector>

namespace kv {

class GroupMemberMutesNotifier;
struct ChatMediaBundle;

// The state of one chat's information page (the "/group-info/:groupId" route or the wide layout's side
// pane): what it shows, derived from the chat's entry, its members, the signed-in profile and the
// chat's gallery, and the page's writes (mute, pin, leave, delete, the member actions). Reports
// toasts with `notice` and where to go with `goRequested`/`pushRequested`.
class GroupInfoController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString groupId READ groupId WRITE setGroupId NOTIFY groupIdChanged)
    Q_PROPERTY(bool embedded READ embedded WRITE setEmbedded NOTIFY embeddedChanged)

    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool known READ known NOTIFY changed)
    Q_PROPERTY(QString displayName READ displayName NOTIFY changed)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY changed)
    Q_PROPERTY(QString groupType READ groupType NOTIFY changed)
    Q_PROPERTY(QString typeLine READ typeLine NOTIFY changed)
    Q_PROPERTY(bool muted READ muted NOTIFY changed)
    Q_PROPERTY(bool pinned READ pinned NOTIFY changed)
    Q_PROPERTY(QString muteLine READ muteLine NOTIFY changed)
    Q_PROPERTY(QString description READ description NOTIFY changed)
    Q_PROPERTY(int mediaCount READ mediaCount NOTIFY changed)
    Q_PROPERTY(int fileCount READ fileCount NOTIFY changed)
    Q_PROPERTY(int linkCount READ linkCount NOTIFY changed)
    Q_PROPERTY(kv::GroupInfoController::MembersState membersState READ membersState NOTIFY changed)
    Q_PROPERTY(QString membersHeading READ membersHeading NOTIFY changed)

    Q_PROPERTY(bool isNotification READ isNotification NOTIFY changed)
    Q_PROPERTY(bool isDm READ isDm NOTIFY changed)
    Q_PROPERTY(bool showsMuteAndPin READ showsMuteAndPin NOTIFY changed)
    Q_PROPERTY(bool showsStats READ showsStats NOTIFY changed)
    Q_PROPERTY(bool showsCopyId READ showsCopyId NOTIFY changed)
    Q_PROPERTY(bool mayEdit READ mayEdit NOTIFY changed)
    Q_PROPERTY(bool mayChangeAvatar READ mayChangeAvatar NOTIFY changed)
    Q_PROPERTY(bool showsPinnedRow READ showsPinnedRow NOTIFY changed)
    Q_PROPERTY(bool showsMembers READ showsMembers NOTIFY changed)
    Q_PROPERTY(bool mayDelete READ mayDelete NOTIFY changed)
    Q_PROPERTY(bool groupAdmin READ groupAdmin NOTIFY changed)
    Q_PROPERTY(bool creator READ creator NOTIFY changed)
    Q_PROPERTY(bool appAdmin READ appAdmin NOTIFY changed)
    Q_PROPERTY(QString creatorId READ creatorId NOTIFY changed)
    Q_PROPERTY(kv::MemberListModel *members READ members CONSTANT)
    Q_PROPERTY(QString dmPendingUserId READ dmPendingUserId NOTIFY dmPendingChanged)

public:
    enum MembersState { Loading, Failed, Ready };
    Q_ENUM(MembersState)
    enum NoticeKind { Success, Error, Info };
    Q_ENUM(NoticeKind)

    explicit GroupInfoController(QObject *parent = nullptr);
    ~GroupInfoController() override;

    // Starts watching through `container` (once).
    void attach(ProviderContainer *container);
    void setConfirmer(Confirmer confirm) { m_confirm = std::move(confirm); }

    const QString &groupId() const { return m_groupId; }
    void setGroupId(const QString &groupId);
    bool embedded() const { return m_embedded; }
    void setEmbedded(bool embedded);

    const GroupRights &rights() const { return m_rights; }
    const std::optional<GroupWithPreview> &entry() const { return m_entry; }
    QString title() const;
    bool known() const { return m_rights.known; }
    QString displayName() const { return m_entry ? m_entry->displayName() : QString(); }
    QString avatarUrl() const;
    QString groupType() const { return m_rights.type; }
    QString typeLine() const;
    bool muted() const;
    bool pinned() const { return m_entry && m_entry->pinned(); }
    QString muteLine() const;
    QString description() const;
    int mediaCount() const { return m_mediaCounts[0]; }
    int fileCount() const { return m_mediaCounts[1]; }
    int linkCount() const { return m_mediaCounts[2]; }
    MembersState membersState() const;
    int memberCount() const; // -1 while unknown
    QString membersHeading() const;
    bool isNotification() const { return m_rights.notification; }
    bool isDm() const { return m_rights.dm; }
    bool showsMuteAndPin() const { return m_rights.showsMuteAndPin(); }
    bool showsStats() const { return m_rights.showsStats(); }
    bool showsCopyId() const { return m_rights.showsCopyId(); }
    bool mayEdit() const { return m_rights.mayEdit; }
    bool mayChangeAvatar() const { return m_rights.mayChangeAvatar(); }
    bool showsPinnedRow() const { return m_rights.showsPinnedRow(); }
    bool showsMembers() const { return m_rights.showsMembers(); }
    bool mayDelete() const { return m_rights.mayDelete; }
    bool groupAdmin() const { return m_rights.groupAdmin; }
    bool creator() const { return m_rights.creator; }
    bool appAdmin() const { return m_rights.appAdmin; }
    QString creatorId() const { return m_rights.creatorId; }
    MemberListModel *members() const { return m_members; }
    QString dmPendingUserId() const { return m_dmPending; }

    // Mutes for `duration` from now (none: until turned back on); `label` is the chosen option's.
    QCoro::Task<> mute(std::optional<std::chrono::seconds> duration, QString label);
    QCoro::Task<> unmute();
    QCoro::Task<> togglePin();
    // Asks, then removes the user's own membership; afterwards the pane closes or the page goes to "/chat".
    QCoro::Task<> leave();
    // Asks, then deletes the group; afterwards "/chat".
    QCoro::Task<> deleteGroup();
    // Asks, then removes a member and reloads the members.
    QCoro::Task<> kick(QString userId);
    // Opens (or makes) the direct chat with a member: selected in the wide pane, else pushed.
    QCoro::Task<> openDirectChat(QString userId, bool wide);
    QCoro::Task<> toggleMemberMute(QString userId);

    Q_INVOKABLE void unmuteChat() { unmute(); }
    Q_INVOKABLE void pinOrUnpin() { togglePin(); }
    Q_INVOKABLE void leaveGroup() { leave(); }
    Q_INVOKABLE void removeGroup() { deleteGroup(); }
    Q_INVOKABLE void removeMember(const QString &userId) { kick(userId); }
    Q_INVOKABLE void messageMember(const QString &userId, bool wide) { openDirectChat(userId, wide); }
    Q_INVOKABLE void switchMemberMute(const QString &userId) { toggleMemberMute(userId); }
    // Whether the viewer may switch this member's notifications.
    Q_INVOKABLE bool mayMuteMember(const QString &userId) const
    {
        const std::optional<Profile> member = m_members->member(userId);
        return member && m_rights.mayMuteMember(*member);
    }
    // The avatar changed: the group list reloads, not awaited.
    Q_INVOKABLE void avatarChanged();

    static QString leaveFailure(const QString &error) { return QStringLiteral("Rời nhóm thất bại: ") + error; }
    static QString deleteFailure(const QString &error) { return QStringLiteral("Xóa nhóm thất bại: ") + error; }
    static QString kickFailure(const QString &error) { return QStringLiteral("Không thể xoá thành viên: ") + error; }
    static ConfirmRequest leaveQuestion();
    static ConfirmRequest deleteQuestion();
    static ConfirmRequest kickQuestion(const QString &name);

Q_SIGNALS:
    void groupIdChanged();
    void embeddedChanged();
    void changed();
    void dmPendingChanged();
    void notice(kv::GroupInfoController::NoticeKind kind, const QString &message);
    void goRequested(const QString &location);
    void pushRequested(const QString &location);

private:
    void subscribe();
    void recompute();
    void watchMutes(const std::shared_ptr<GroupMemberMutesNotifier> &mutes);
    void refreshMuted();
    void onPeopleLoaded(const QList<Profile> &people);
    QCoro::Task<bool> ask(ConfirmRequest request);
    void report(NoticeKind kind, const QString &message) { Q_EMIT notice(kind, message); }
    void closePane();
    // After leaving or deleting the group (`error` empty when the backend agreed): the group list
    // reloaded, else `failure` reported; the side pane closed and the group no longer the selected
    // chat. True when the group is gone and this controller still stands.
    QCoro::Task<bool> settleExit(QString error, QString failure);
    // Reports how a write to the group list went: `success`, or the failure's text.
    QCoro::Task<> reportWrite(QCoro::Task<Result<void>> write, QString success);

    ProviderContainer *m_container = nullptr;
    Confirmer m_confirm;
    QString m_groupId;
    bool m_embedded = false;

    std::optional<GroupWithPreview> m_entry;
    std::optional<AsyncValue<QList<Profile>>> m_memberState;
    std::optional<QList<Profile>> m_loadedMembers; // the last list that came
    std::optional<Profile> m_me;
    int m_mediaCounts[3] = {-1, -1, -1};
    GroupRights m_rights;
    MemberListModel *m_members;
    QString m_dmPending;

    std::shared_ptr<GroupMemberMutesNotifier> m_mutes;
    QMetaObject::Connection m_mutesConnection;
    std::vector<ProviderSubscription> m_subs;
};

} // namespace kv
