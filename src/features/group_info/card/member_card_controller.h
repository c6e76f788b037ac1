/*
 * Holds the state of one member's card for QML and turns its buttons into coroutine calls. The
 * profile, group id and viewer rights come in as writable properties, and the container and
 * confirmer come in from C++ through attach and setConfirmer. Most outputs share the one signal
 * stateChanged, so a single emit makes their bindings read the fields again together. Small
 * invokable wrappers start the tasks, because a QCoro::Task is of no use to QML.
 */
#pragma once

#include "features/group_info/card/admin_group_row.h"
#include "features/group_info/group_info_common.h"
#include "features/group_info/rights/group_rights.h"
#include "models/profile.h"

#include <QDateTime>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariantList>

#include <optional>
#include <vector>

namespace kv {

// A forward declaration is enough, since a shared_ptr member may point to an incomplete type. Code
// that calls the notifier needs its full header.
class GroupMemberMutesNotifier;

// A person's card as seen from one group: the joined date, the groups shared with the viewer (or, for
// administrators, every group with "Thêm"), the notification switch, the role bar and the direct chat.
// Loads once when attached. Toasts go out through `notice`; `closeRequested` closes the card and
// `pushRequested` opens a page behind it.
class MemberCardController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariant member READ memberVariant WRITE setMemberVariant NOTIFY memberChanged)
    Q_PROPERTY(QString groupId READ groupId WRITE setGroupId NOTIFY memberChanged)
    Q_PROPERTY(bool viewerGroupAdmin MEMBER m_viewerGroupAdmin NOTIFY rolesChanged)
    Q_PROPERTY(bool viewerCreator MEMBER m_viewerCreator NOTIFY rolesChanged)
    Q_PROPERTY(QString creatorId MEMBER m_creatorId NOTIFY rolesChanged)
    Q_PROPERTY(bool mayMuteMember MEMBER m_mayMuteMember NOTIFY rolesChanged)

    Q_PROPERTY(QString displayName READ displayName NOTIFY memberChanged)
    Q_PROPERTY(QString avatarUrl READ avatarUrl NOTIFY memberChanged)
    Q_PROPERTY(bool chipAdmin READ chipAdmin NOTIFY stateChanged)
    Q_PROPERTY(bool showsQuickActions READ showsQuickActions NOTIFY stateChanged)
    Q_PROPERTY(bool openingDm READ openingDm NOTIFY stateChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY stateChanged)
    Q_PROPERTY(QString joinedText READ joinedText NOTIFY stateChanged)
    Q_PROPERTY(QVariantList sharedGroups READ sharedGroups NOTIFY stateChanged)
    Q_PROPERTY(bool hasAdminRows READ hasAdminRows NOTIFY stateChanged)
    Q_PROPERTY(int adminTab READ adminTab WRITE setAdminTab NOTIFY stateChanged)
    Q_PROPERTY(QString adminSearchText READ adminSearchText WRITE setAdminSearchText NOTIFY stateChanged)
    Q_PROPERTY(QVariantList adminRows READ adminRowsShown NOTIFY stateChanged)
    Q_PROPERTY(int joinedCount READ joinedCount NOTIFY stateChanged)
    Q_PROPERTY(int notJoinedCount READ notJoinedCount NOTIFY stateChanged)
    Q_PROPERTY(bool adminSearchShown READ adminSearchShown NOTIFY stateChanged)
    Q_PROPERTY(QString adminEmptyText READ adminEmptyText NOTIFY stateChanged)
    Q_PROPERTY(kv::MemberCardController::RoleBar roleBar READ roleBar NOTIFY stateChanged)
    Q_PROPERTY(bool memberMuted READ memberMuted NOTIFY mutedChanged)

public:
    enum RoleBar { NoRoleBar, Promote, Demote };
    // Registers the enum with the meta-object system, so QML can compare roleBar with names
    // instead of bare numbers.
    Q_ENUM(RoleBar)
    enum NoticeKind { Success, Error, Info };
    Q_ENUM(NoticeKind)

    static constexpr int kAdminSearchFrom = 9;

    explicit MemberCardController(QObject *parent = nullptr);
    ~MemberCardController() override;

    // Loads and starts following the member's mute (once).
    void attach(ProviderContainer *container);
    void setConfirmer(Confirmer confirm) { m_confirm = std::move(confirm); }

    const Profile &member() const { return m_member; }
    void setMember(const Profile &member);
    // Wraps a copy of the profile, so changing the returned value does not touch m_member. A
    // change has to come back through the setter.
    QVariant memberVariant() const { return QVariant::fromValue(m_member); }
    // A value that cannot become a Profile, such as undefined from QML, is ignored and the
    // previous member stays.
    void setMemberVariant(const QVariant &v) { if (v.canConvert<Profile>()) setMember(v.value<Profile>()); }
    const QString &groupId() const { return m_groupId; }
    // Stores the id and signals through memberChanged, the NOTIFY signal the property names. This
    // setter starts no load itself, and setting the same id again emits nothing.
    void setGroupId(const QString &id) { if (id != m_groupId) { m_groupId = id; Q_EMIT memberChanged(); } }
    void setRights(bool viewerGroupAdmin, bool viewerCreator, const QString &creatorId, bool mayMuteMember);

    QString displayName() const { return m_member.displayName(); }
    QString avatarUrl() const { return m_member.avatarUrl().value_or(QString()); }
    // The role as it stands: a promotion or demotion made in this card shows at once.
    bool chipAdmin() const { return m_targetIsAdmin; }
    // False for bots and for the viewer's own card. While m_me is still empty, a person with a
    // non-empty id passes the second test.
    bool showsQuickActions() const { return !m_member.isBot() && m_member.id() != m_me; }
    bool openingDm() const { return m_openingDm; }
    bool loading() const { return m_loading; }
    QString joinedText() const;
    QVariantList sharedGroups() const;
    // True as soon as a list is held, even an empty one; what counts is whether the optional is
    // set.
    bool hasAdminRows() const { return m_adminRows.has_value(); }
    int adminTab() const { return m_adminTab; }
    void setAdminTab(int tab);
    const QString &adminSearchText() const { return m_adminSearch; }
    void setAdminSearchText(const QString &text);
    QVariantList adminRowsShown() const;
    int joinedCount() const;
    int notJoinedCount() const;
    // Counts the rows held, whatever the search text is, so typing a query does not change the
    // answer. With no list or 8 rows the field is hidden, with 9 it shows.
    bool adminSearchShown() const { return m_adminRows && m_adminRows->size() >= kAdminSearchFrom; }
    QString adminEmptyText() const;
    RoleBar roleBar() const;
    bool targetIsAdmin() const { return m_targetIsAdmin; }
    bool memberMuted() const;
    const std::optional<QList<AdminGroupRow>> &adminRows() const { return m_adminRows; }
    const QList<QPair<QString, QString>> &shared() const { return m_shared; }

    QCoro::Task<> load();
    // The id is taken by value so that the coroutine frame owns it across suspensions. A reference
    // could dangle once the caller has returned.
    QCoro::Task<> addToGroup(QString groupId);
    QCoro::Task<> setRole(QString role);
    QCoro::Task<> openDirectChat(bool wide);
    QCoro::Task<> toggleMute();

    // The task starts running on the call, and dropping the returned object does not cancel it.
    // The caller learns the outcome through signals and properties.
    Q_INVOKABLE void add(const QString &groupId) { addToGroup(groupId); }
    Q_INVOKABLE void promote() { setRole(Profile::kRoleAdmin); }
    Q_INVOKABLE void demote() { setRole(Profile::kRoleMember); }
    Q_INVOKABLE void message(bool wide) { openDirectChat(wide); }
    Q_INVOKABLE void switchMute() { toggleMute(); }
    // Closes the card and opens a chat: selected in the wide pane, else pushed.
    Q_INVOKABLE void openGroup(const QString &groupId, bool wide);

    static ConfirmRequest roleQuestion(const QString &role, const QString &name);

Q_SIGNALS:
    void memberChanged();
    void rolesChanged();
    void stateChanged();
    void mutedChanged();
    // The enum is spelled with its full scope because moc records the type name as written, and
    // QML resolves it by that name.
    void notice(kv::MemberCardController::NoticeKind kind, const QString &message);
    void closeRequested();
    void pushRequested(const QString &location);

private:
    void openChat(const QString &groupId, bool wide);

    // A plain pointer that this class does not own, null until it is set.
    ProviderContainer *m_container = nullptr;
    Confirmer m_confirm;
    Profile m_member;
    QString m_groupId;
    QString m_me;
    // The MEMBER properties write this field and the other rights directly and emit rolesChanged
    // on a change. No setter runs, so code that must react has to listen to that signal.
    bool m_viewerGroupAdmin = false;
    bool m_viewerCreator = false;
    QString m_creatorId;
    bool m_mayMuteMember = false;

    // Starts true, so a view bound before the load reads as loading and not as an empty card.
    bool m_loading = true;
    bool m_openingDm = false;
    bool m_targetIsAdmin = false;
    bool m_closed = false;
    std::optional<QDateTime> m_joinedAt;
    QList<QPair<QString, QString>> m_shared; // id, name; channels first
    QSet<QString> m_sharedBots;
    std::optional<QList<AdminGroupRow>> m_adminRows;
    int m_adminTab = 0;
    QString m_adminSearch;
    QSet<QString> m_adding;
    QSet<QString> m_myGroups;

    // Shared ownership keeps the notifier alive for as long as the card points to it.
    std::shared_ptr<GroupMemberMutesNotifier> m_mutes;
    QMetaObject::Connection m_mutesConnection;
    bool m_lastMuted = false;
    std::vector<ProviderSubscription> m_subs;
};

} // namespace kv
