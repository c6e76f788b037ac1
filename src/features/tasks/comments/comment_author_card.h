#pragma once

#include "state/provider.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariantList>

#include <optional>

#include <QCoro/QCoroTask>

#include <vector>

namespace kv {

class DirectChatResolver;

// The author card of a comment: the groups the signed-in user shares with the author (their memberships
// met with the user's own list, direct chats left out), and "Nhắn tin", which opens the direct chat with
// them (made first when there is none).
class CommentAuthorCardState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString userId READ userId WRITE setUserId NOTIFY userIdChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY groupsChanged)
    Q_PROPERTY(QVariantList groups READ groups NOTIFY groupsChanged)
    Q_PROPERTY(int sharedCount READ sharedCount NOTIFY groupsChanged)
    Q_PROPERTY(bool openingDm READ openingDm NOTIFY openingDmChanged)

public:
    explicit CommentAuthorCardState(QObject *parent = nullptr);
    ~CommentAuthorCardState() override;

    void attach(ProviderContainer *container);

    QString userId() const { return m_userId; }
    void setUserId(const QString &id);
    bool loading() const { return m_loading; }
    // Each group: "id", "name", "avatarUrl", "bot".
    QVariantList groups() const { return m_groups; }
    int sharedCount() const { return int(m_groups.size()); }
    bool openingDm() const { return m_openingDm; }

    Q_INVOKABLE void openDm();
    // Opens the chat as the shell does on a wide window: it becomes the chat pane's selection and the app
    // goes to "/chat" ("/notifications" for a bot group), leaving the task. A narrow window pushes
    // "/chat/<id>" over the task.
    Q_INVOKABLE void openChat(const QString &groupId, bool wide);
    QCoro::Task<> loadSharedGroups();

Q_SIGNALS:
    void userIdChanged();
    void groupsChanged();
    void openingDmChanged();
    // The direct chat to open; the card closes.
    void chatReady(const QString &groupId);
    void errorToast(const QString &message);

private:
    void start();
    void setOpeningDm(bool opening);
    // Meets the author's memberships with the user's list, once both are there.
    void meet();

    ProviderContainer *m_container = nullptr;
    QString m_userId;
    bool m_loading = true;
    bool m_started = false;
    QVariantList m_groups;
    bool m_openingDm = false;
    std::vector<ProviderSubscription> m_subs;
    QPointer<DirectChatResolver> m_resolver;
    std::optional<QSet<QString>> m_memberOf; // the author's groups once read
    bool m_readFailed = false;
};

} // namespace kv
