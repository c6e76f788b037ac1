#pragma once

#include "features/chat/chat_list/chat_list_build.h"
#include "features/chat/chat_list/chat_list_models.h"
#include "features/chat/chat_list/pane_list_controller.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <vector>

namespace kv {

class DirectChatResolver;

// The state of the chat list page: the selected filter, the query as typed, the rows and the colleagues
// a search found, and which case the page shows. Names are prepared when the lists change, so a keystroke
// only matches and moves rows. Opening a chat selects it in the wide split view, or asks the page to
// push its route on narrow windows; a colleague's direct chat is found or made by the direct-chat
// resolver.
class ChatListController : public kv::PaneListController
{
    Q_OBJECT
    Q_PROPERTY(int filter READ filterValue WRITE setFilterValue NOTIFY filterChanged)
    Q_PROPERTY(QString filterName READ filterName NOTIFY filterChanged)
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    Q_PROPERTY(kv::ChatListShown::Value shown READ shown NOTIFY shownChanged)
    Q_PROPERTY(QString filterEmptyText READ filterEmptyText NOTIFY filterChanged)
    Q_PROPERTY(QString filterEmptyIcon READ filterEmptyIcon NOTIFY filterChanged)
    Q_PROPERTY(QString pendingUserId READ pendingUserId NOTIFY pendingUserIdChanged)
    Q_PROPERTY(kv::ChatRowsModel *rows READ rows CONSTANT)
    Q_PROPERTY(kv::ChatMembersModel *members READ members CONSTANT)

public:
    explicit ChatListController(QObject *parent = nullptr);
    ~ChatListController() override;

    // Starts following the group list, the profiles, the user and the selection through `container`.
    void attach(ProviderContainer *container);

    ChatFilter filter() const { return m_filter; }
    void setFilter(ChatFilter filter);
    int filterValue() const { return int(m_filter); }
    void setFilterValue(int value) { setFilter(ChatFilter(value)); }
    QString filterName() const { return chatFilterName(m_filter); }
    Q_INVOKABLE QString filterLabel(int value) const { return chatFilterLabel(ChatFilter(value)); }
    const QString &query() const { return m_query; }
    void setQuery(const QString &query);
    ChatListShown::Value shown() const { return m_shown; }
    QString filterEmptyText() const { return chatFilterEmptyText(m_filter); }
    QString filterEmptyIcon() const { return chatFilterEmptyIcon(m_filter); }
    QString pendingUserId() const;
    ChatRowsModel *rows() { return &m_rows; }
    ChatMembersModel *members() { return &m_members; }

    // Opens the direct chat with a colleague (found or made); nothing while one is being opened.
    Q_INVOKABLE void openDirectChat(const QString &userId);
    // Pull to refresh.
    Q_INVOKABLE void refresh();

Q_SIGNALS:
    void filterChanged();
    void queryChanged();
    void shownChanged();
    void pendingUserIdChanged();
    // A failure to show as an error toast.
    void errorRaised(const QString &message);

protected:
    void paneChanged() override { rebuild(); } // an empty direct chat stays listed while it is the selected one

private:
    void rebuild();
    void setShown(ChatListShown::Value shown);
    void watchResolver(const std::shared_ptr<DirectChatResolver> &resolver);

    ChatListSource m_source;
    bool m_groupsLoaded = false;
    bool m_groupsFailed = false;
    QList<Profile> m_allProfiles;
    QString m_me;
    ChatFilter m_filter = ChatFilterKind::All;
    QString m_query;
    ChatListShown::Value m_shown = ChatListShown::Loading;
    ChatRowsModel m_rows;
    ChatMembersModel m_members;
    QPointer<DirectChatResolver> m_resolver;
    QString m_requestedUserId;
};

} // namespace kv
