#pragma once

#include "features/chat/models/message.h"
#include "models/profile.h"
#include "services/backend/catch_up_retry.h"
#include "utils/async.h"
#include "utils/result.h"

#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

namespace kv {

class MessagesNotifier;
class RealtimeGuard;
namespace supabase {
class PostgrestQuery;
class RealtimeChannel;
} // namespace supabase

// Keeps the message list of an open chat filled and current: the first page, older pages (by
// (created_at, id) cursor, so rows sharing a time are neither skipped nor fetched twice), catch-up after
// a resume or a rejoin (restarting from the newest page when more was missed than it fetches), jumps to
// any message with the whole gap loaded, and the chat's guarded channel (messages and reactions) with
// one profile read per unknown sender. Replies are enriched with one query per batch, and messages the
// user hid are left out.
class MessageSync : public QObject
{
    Q_OBJECT

public:
    explicit MessageSync(MessagesNotifier &list);
    ~MessageSync() override;

    // Opens the channel, starts the first page and follows the people and the app's visibility.
    void start();
    void dispose();

    QCoro::Task<Result<void>> loadMore();
    QCoro::Task<Result<void>> jumpToMessage(QString messageId);
    QCoro::Task<> catchUp();
    // Reads the reactions of a loaded message again (after a reaction change, or the user's own).
    QCoro::Task<> onReactionChange(QString messageId);

private:
    // ---- pages
    QCoro::Task<> loadInitial();
    // The newest page with its replies (sets hasMore); cancelled once the list is gone.
    QCoro::Task<Result<QList<Message>>> newestPage();
    // The newest page as the list, keeping what arrived live meanwhile.
    void showNewestPage(QList<Message> page);
    QCoro::Task<Result<void>> reloadFailedList();
    QCoro::Task<Result<void>> resetToNewestPage();
    QCoro::Task<Result<void>> catchUpOnce();
    void keepCatchingUp();
    QCoro::Task<Result<void>> jumpOnce(QString messageId, bool *replaced);
    // The list as a whole replaced: answers to requests made before are dropped.
    void replaceList(QList<Message> next);
    QCoro::Task<Result<QList<Message>>> enrichReplies(QList<Message> list);
    supabase::PostgrestQuery pageQuery() const;

    // ---- live
    void subscribe();
    supabase::RealtimeChannel *buildChannel(const QString &topic);
    QCoro::Task<> onInsert(QJsonObject row);
    QCoro::Task<> onUpdate(QString messageId);
    void onDelete(const QString &messageId);
    QCoro::Task<Result<std::optional<Message>>> fetchOne(QString messageId);
    QCoro::Task<> patchSenderProfile(QString senderId);
    std::optional<Profile> knownProfile(const QString &userId);

    bool mounted() const;

    MessagesNotifier &m_list;
    qint64 m_channelStamp = 0;
    // Counts wholesale replacements of the list (the first page, a restart from the newest page).
    quint64 m_generation = 0;
    bool m_disposed = false;
    CatchUp m_catchUp;
    // Set once the first page has landed or failed; jumps wait for it.
    PendingResult<bool> m_firstPage;
    QPointer<RealtimeGuard> m_guard;
    // The people by id, rebuilt when the loaded people change.
    QHash<QString, Profile> m_profileIndex;
    bool m_profileIndexStale = true;
    // Sender profiles being fetched for live inserts: sender id → the messages to patch.
    QHash<QString, QSet<QString>> m_senderFetches;
    // Live changes being read again: message id → the ticket of the newest read. An answer to an older
    // read of the same message comes too late to be shown.
    QHash<QString, quint64> m_updateReads;
    quint64 m_nextUpdateRead = 0;
};

} // namespace kv
