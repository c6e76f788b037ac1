#pragma once

// The messages of one open chat: the first page, older pages, catch-up after a resume or a rejoin,
// jumps to any message, live changes on the chat's guarded channel, optimistic sends, edits and polls.
// Exposed to views as a list model, newest message in row 0.

#include "models/file_metadata.h"
#include "features/chat/models/message.h"
#include "features/chat/models/poll.h"
#include "models/profile.h"
#include "state/provider.h"
#include "utils/result.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QPointer>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <deque>
#include <functional>
#include <optional>

namespace kv {

class RealtimeGuard;
namespace supabase {
class RealtimeChannel;
class PostgrestQuery;
} // namespace supabase

// What a poll form gives: the question, the option texts (trimmed on write) and the settings.
struct PollDraft
{
    QString question;
    QStringList options;
    bool multipleChoice = false;
    bool anonymous = false;
    bool allowAddOptions = true;
    std::optional<QDateTime> expiresAt;
};

class MessagesNotifier : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(QString groupId READ groupId CONSTANT)
    Q_PROPERTY(bool loading READ isLoading NOTIFY stateChanged)
    Q_PROPERTY(bool hasError READ hasError NOTIFY stateChanged)
    Q_PROPERTY(QString errorText READ errorText NOTIFY stateChanged)
    Q_PROPERTY(bool hasMore READ hasMore NOTIFY pagingChanged)
    Q_PROPERTY(bool loadingMore READ isLoadingMore NOTIFY pagingChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    static constexpr int kPageSize = 50;
    static constexpr int kCatchUpPages = 10;
    static constexpr qint64 kCatchUpWindowSecs = 300;
    static constexpr int kJumpGapLimit = 500;

    enum Roles {
        IdRole = Qt::UserRole + 1,
        MessageRole,     // the whole kv::Message
        SenderIdRole,
        SenderNameRole,
        ContentRole,
        ContentTypeRole,
        CreatedAtRole,
        IsPendingRole,
        RecalledRole,
        PinnedRole,
        EditedRole,
        ReplyToRole,
        MetadataRole,
    };
    Q_ENUM(Roles)

    enum class Status { Loading, Data, Error };

    // Answers the type of a group in the user's group list ("bot" for a notification channel), or none
    // when the group is not in the list. The group list installs it; without it every group passes.
    using GroupTypeLookup = std::function<std::optional<QString>(const QString &groupId)>;
    static void setGroupTypeLookup(GroupTypeLookup lookup);

    MessagesNotifier(Ref ref, QString groupId, QObject *parent = nullptr);
    ~MessagesNotifier() override;

    // Opens the channel, starts the first page and follows the app's visibility. Called once by the
    // provider right after construction.
    void start();
    // Ends the channel and every later effect. Final.
    void dispose();
    bool mounted() const;

    const QString &groupId() const { return m_groupId; }
    Status status() const { return m_status; }
    bool isLoading() const { return m_status == Status::Loading; }
    bool hasError() const { return m_status == Status::Error; }
    const std::optional<Error> &error() const { return m_error; }
    QString errorText() const { return m_error ? m_error->toString() : QString(); }
    bool hasMore() const { return m_hasMore; }
    bool isLoadingMore() const { return m_loadingMore; }
    int count() const { return int(m_rows.size()); }

    // The list, newest first.
    QList<Message> messages() const;
    std::optional<Message> messageById(const QString &id) const;
    // Model row of a message, or -1.
    Q_INVOKABLE int rowOf(const QString &id) const;

    // ---- loading (paging, catch-up, jump)
    // The next older page; nothing while one is loading or when no more exist.
    QCoro::Task<Result<void>> loadMore();
    // Makes a message that is not loaded part of the list (with everything between it and the list).
    QCoro::Task<Result<void>> jumpToMessage(QString messageId);
    // Fetches what was stored since the newest loaded message. Failures are ignored.
    QCoro::Task<> catchUp();

    // ---- sends: true when the message was stored
    QCoro::Task<bool> sendText(QString text, QString contentType = Message::kTypeText,
                               std::optional<QJsonObject> metadata = std::nullopt,
                               std::optional<QString> replyTo = std::nullopt);
    QCoro::Task<bool> sendFile(QString contentType, FileMetadata file, QString caption = {},
                               QJsonObject extraMetadata = {}, std::optional<QString> replyTo = std::nullopt);
    QCoro::Task<bool> sendFiles(QString caption, QList<FileMetadata> files, std::optional<QString> replyTo,
                                QJsonObject extraMetadata = {});

    // ---- changes of stored messages
    QCoro::Task<Result<void>> edit(QString messageId, QString content, std::optional<QString> contentType = std::nullopt);
    QCoro::Task<Result<void>> recall(QString messageId);
    QCoro::Task<Result<void>> deleteMessage(QString messageId);
    QCoro::Task<> hideForMe(QString messageId);
    QCoro::Task<Result<void>> setPinned(QString messageId, bool pinned);
    QCoro::Task<> addReaction(QString messageId, QString reactionKey);
    // Patches a loaded message's metadata in memory (after a workflow card's own write).
    void applyLocalMetadata(const QString &messageId, const QJsonObject &patch);

    // ---- polls
    QCoro::Task<bool> sendPoll(PollDraft draft);
    QCoro::Task<bool> updatePoll(Poll poll, PollDraft draft);
    QCoro::Task<bool> deletePoll(Poll poll);
    QCoro::Task<Result<void>> setMyPollVotes(QSet<int> optionIndexes, QString pollId);
    // None on success, else the text to show.
    QCoro::Task<std::optional<QString>> addPollOption(QString pollId, QString text);

    // ---- model
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    // Sort key: the message's poll bump when it has one, else its creation time (epoch ms).
    qint64 sortKey(const Message &m) const;

Q_SIGNALS:
    void stateChanged();
    void pagingChanged();
    void countChanged();
    // After every change of the list.
    void messagesChanged();
    // A floating snack bar the chat room shows (the core library draws nothing itself).
    void snackRequested(const QString &message);

private:
    // ---- state helpers
    QString userId() const;
    std::optional<Message> loaded(const QString &id) const;
    bool indexPollBumps(const QList<Message> &list);
    QList<Message> sorted(QList<Message> list);
    QList<Message> filterHidden(QList<Message> list) const;
    bool hiddenForMe(const Message &m) const;
    QCoro::Task<Result<QList<Message>>> enrichReplies(QList<Message> list);
    QCoro::Task<Result<QList<Message>>> fetchPage(supabase::PostgrestQuery query);
    supabase::PostgrestQuery pageQuery() const;
    std::optional<Message> pageCursor() const;

    void setList(const QList<Message> &newestFirst);
    void markData();
    void setHasMore(bool v);
    void setLoadingMore(bool v);
    void insertByTime(const Message &m);
    // setList(sorted(current + fresh)) (or of fresh + current with freshFirst) for new ids only: the
    // fresh rows are inserted in place, without touching the others, when the list is in key order.
    void mergeIn(QList<Message> fresh, bool freshFirst);
    bool keysInOrder() const;
    void replaceMessage(const Message &m);
    void removeMessage(const QString &id);

    // ---- model storage primitives (model rows: 0 is the newest)
    const Message &rowAt(int row) const { return m_rows[size_t(count() - 1 - row)]; }
    int posOf(const QString &id) const;
    void insertAt(int row, const QList<Message> &newestFirst);
    void removeAt(int row, int n);
    void moveTo(int from, int to);
    void replaceAt(int row, const Message &m);


    // ---- loading
    QCoro::Task<> loadInitial();
    QCoro::Task<> resetToNewestPage();

    // ---- realtime
    void subscribe();
    supabase::RealtimeChannel *buildChannel(const QString &topic);
    QCoro::Task<> onInsert(QJsonObject row);
    QCoro::Task<> onUpdate(QString messageId);
    void onDelete(const QString &messageId);
    QCoro::Task<> onReactionChange(QString messageId);
    QCoro::Task<Result<std::optional<Message>>> fetchOne(QString messageId);
    QCoro::Task<> patchSenderProfile(QString senderId);
    std::optional<Profile> knownProfile(const QString &userId);

    // ---- sends
    bool blocksBotRootPost(const std::optional<QString> &replyTo) const;
    Message makePending(const QString &content, const QString &contentType, const QJsonObject &metadata,
                        const std::optional<QString> &replyTo) const;
    void addOptimistic(const Message &m);
    void removePending(const QString &id);
    std::optional<ReplyInfo> buildReplyInfoFromState(const std::optional<QString> &quotedId) const;
    QCoro::Task<bool> insertMessage(QJsonObject row, Message pending);

    // ---- edits
    void rollback(const std::optional<Message> &before, bool reinsert);
    QCoro::Task<Result<void>> writeOwnRow(QString messageId, std::optional<QJsonObject> values);

    Ref m_ref;
    QString m_groupId;
    Status m_status = Status::Loading;
    std::optional<Error> m_error;
    bool m_hasMore = true;
    bool m_loadingMore = false;
    bool m_disposed = false;
    bool m_started = false;
    QHash<QString, qint64> m_pollBumps; // poll message id → sort key (epoch ms)
    qint64 m_channelStamp = 0;
    QPointer<RealtimeGuard> m_guard;

    // Oldest first, so that new messages append and older pages prepend without moving the others;
    // model row r is m_rows[count - 1 - r]. m_keys holds each row's sort key.
    std::deque<Message> m_rows;
    std::deque<qint64> m_keys;
    // id → position in m_rows plus m_posBase. Every id of the list is a key; a value is exact when it
    // points below m_posClean, and the positions from m_posClean on are re-read when first asked for,
    // so an insert or removal never rewrites the positions of the rows after it.
    mutable QHash<QString, int> m_pos;
    mutable int m_posBase = 0;
    mutable int m_posClean = 0;
    // The people by id, rebuilt when the loaded people change.
    QHash<QString, Profile> m_profileIndex;
    bool m_profileIndexStale = true;
    // Sender profiles being fetched for live inserts: sender id → the messages to patch.
    QHash<QString, QSet<QString>> m_senderFetches;
};

// One notifier per open group, disposed with its last watcher.
extern const ProviderFamily<MessagesNotifier, QString> messagesProvider;

} // namespace kv
