#pragma once

#include "features/chat/tags/chat_tag.h"
#include "services/backend/catch_up_retry.h"
#include "state/provider.h"
#include "utils/keyed_list_model.h"
#include "utils/result.h"

#include <QPointer>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace kv {

class RealtimeGuard;
namespace supabase {
class RealtimeChannel;
}

// The signed-in user's chat tags, in list order (ChatTag::lessThan, except right after a move, which
// renumbers them in their new order), as a list model. Loading until the first read answers, an error when
// it fails (both read as "no tags"); every change of the user's rows, from here or another device, arrives
// on "chat-tags:<user>:<n>" and reloads the list. Writes change the list first where they can and reload
// it when they fail; a create changes it only once the backend answered.
class ChatTagsNotifier : public KeyedListModel<ChatTag>
{
    Q_OBJECT
    Q_PROPERTY(bool loading READ isLoading NOTIFY stateChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY stateChanged)
    Q_PROPERTY(int count READ count NOTIFY stateChanged)

public:
    enum Role {
        TagRole = Qt::UserRole + 1, // the whole ChatTag
        IdRole,
        NameRole,
        SortOrderRole,
        CollapsedRole,
    };

    // For `userId` (empty: nobody signed in, no tags and no channel). `ref` is the provider's handle: its
    // container's group list hears of deleted tags.
    ChatTagsNotifier(Ref ref, QString userId, QObject *parent = nullptr);
    ~ChatTagsNotifier() override;

    // The channel closed; later answers are dropped. Final.
    void dispose();

    const QString &userId() const { return m_userId; }
    bool isLoading() const { return m_loading; }
    bool hasError() const { return m_error.has_value(); }
    int count() const { return int(items().size()); }
    // The tags held: none while loading or after a failed first load.
    const QList<ChatTag> &tags() const { return items(); }
    std::optional<ChatTag> tagById(const QString &id) const;

    // A new tag at the end of the list (sort order: one past the greatest held, 0 for the first), the name
    // trimmed. The list changes once the backend answered; a failure reaches the caller and changes nothing.
    QCoro::Task<Result<ChatTag>> create(QString name);
    QCoro::Task<> rename(QString id, QString name);
    QCoro::Task<> setCollapsed(QString id, bool collapsed);
    // One place up (-1) or down (+1); every tag is renumbered 0..n-1 and written. Nothing at either end.
    QCoro::Task<> move(QString id, int step);
    // Gone from the list, and from the channels of the group list at once; their memberships are not written.
    QCoro::Task<> remove(QString id);

    Q_INVOKABLE void collapse(const QString &id, bool collapsed) { setCollapsed(id, collapsed); }
    Q_INVOKABLE bool contains(const QString &id) const { return rowOf(id) >= 0; }

    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

Q_SIGNALS:
    void stateChanged();

protected:
    QString keyOf(const ChatTag &tag) const override { return tag.id(); }

private:
    friend struct ChatTagsProbe;

    QCoro::Task<Result<QList<ChatTag>>> fetch();
    QCoro::Task<> reload();
    QCoro::Task<Result<void>> reloadOnce();
    void catchUpAfterRejoin();
    QCoro::Task<> build();
    supabase::RealtimeChannel *buildChannel(const QString &topic);
    void setLocal(QList<ChatTag> list);
    void setList(const QList<ChatTag> &list);
    QCoro::Task<> patch(QString id, ChatTag changed, QJsonObject values);

    Ref m_ref;
    QString m_userId;
    bool m_disposed = false;
    CatchUp m_catchUp;
    bool m_loading = false;
    std::optional<Error> m_error;
    QPointer<RealtimeGuard> m_guard;
};

// The user's chat tags; kept for the container's life, rebuilt when the signed-in user changes.
extern const Provider<ChatTagsNotifier> chatTagsProvider;

} // namespace kv
