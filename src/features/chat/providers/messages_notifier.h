#pragma once

// The messages of one open chat: the first page, older pages, catch-up after a resume or a rejoin,
// jumps to any message, live changes on the chat's guarded channel, optimistic sends, edits and polls.
// Exposed to views as a list model, newest message in row 0, paged through canFetchMore/fetchMore.

#include "features/chat/models/message.h"
#include "features/chat/models/poll.h"
#include "features/chat/stores/message_store.h"
#include "models/file_metadata.h"
#include "state/provider.h"
#include "utils/result.h"

#include <QAbstractListModel>
#include <QDateTime>
#include <QHash>
#include <QJsonObject>
#include <QList>
#include <QSet>
#include <QString>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace kv {

class GroupListLink;
class MessageActions;
class MessageSync;
class PollActions;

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

// The list model of an open chat over its MessageStore, and the state views read (loading, error,
// paging). Three parts it owns do the work: the sync (MessageSync: pages, catch-up, jumps, the live
// channel), the message actions (MessageActions: sends, edits, recall, delete, hide, pin, reactions)
// and the poll actions (PollActions). The methods below that start work hand it to them; the parts
// change the list through the section "for the parts", which announces every change row by row.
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
    // Grows with every change of the list (a message added, replaced or removed): views that work
    // something out from the list, such as a post's thread preview, bind to it.
    Q_PROPERTY(int revision READ revision NOTIFY messagesChanged)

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

    // `ref` is the provider's handle: the signed-in user, the people, the app's visibility and the link
    // to the group list of its own container.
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
    int count() const { return m_store.count(); }
    int revision() const { return m_revision; }

    // The list, newest first.
    QList<Message> messages() const { return m_store.newestFirst(); }
    std::optional<Message> messageById(const QString &id) const { return m_store.find(id); }
    // Model row of a message, or -1.
    Q_INVOKABLE int rowOf(const QString &id) const;

    MessageSync &sync() { return *m_sync; }
    MessageActions &actions() { return *m_actions; }
    PollActions &polls() { return *m_polls; }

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
    QCoro::Task<Result<void>> hideForMe(QString messageId);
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
    // Older pages, as a view scrolls up to the oldest row: while more exist and none is loading or asked for.
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    // Sort key: the message's poll bump when it has one, else its creation time (epoch ms).
    qint64 sortKey(const Message &m) const { return m_store.sortKey(m); }

    // ---- for the parts (not for views)
    const MessageStore &store() const { return m_store; }
    Ref ref() const { return m_ref; }
    // The container's link to its group list, read when first needed; null once disposed or with a
    // default Ref.
    std::shared_ptr<GroupListLink> groupListLink() const;
    // The signed-in user's id; empty once disposed.
    QString userId() const;
    bool hiddenForMe(const Message &m) const;
    QList<Message> filterHidden(QList<Message> list) const;
    // A root post (no reply) in a notification channel, which takes only replies.
    bool blocksBotRootPost(const std::optional<QString> &replyTo) const;
    // Newest first by sort key (the list's poll bumps recorded first).
    QList<Message> sorted(QList<Message> list) { return m_store.sorted(std::move(list)); }
    bool indexPollBumps(const QList<Message> &list) { return m_store.indexPollBumps(list); }

    // Brings the model to the given list (newest first, unique ids) with removals, moves, inserts and
    // in-place changes, so that a view keeps its place; the list then has data.
    void setList(const QList<Message> &newestFirst);
    // setList(sorted(current + fresh)) (or of fresh + current with freshFirst) for new ids only: the
    // fresh rows are inserted in place, without touching the others, when the list is in key order.
    void mergeIn(QList<Message> fresh, bool freshFirst);
    // One new message at its place by key, searched from the newest end.
    void insertByTime(const Message &m);
    // In place; nothing for a message not loaded.
    void replaceMessage(const Message &m);
    void removeMessage(const QString &id);
    // A message of the user's own on top (nothing when its id is loaded); a list not loaded yet
    // counts as empty.
    void addOptimistic(const Message &m);
    // The first page failed: an error and no rows.
    void fail(Error error);
    void setHasMore(bool v);
    void setLoadingMore(bool v);

Q_SIGNALS:
    void stateChanged();
    void pagingChanged();
    void countChanged();
    // After every change of the list.
    void messagesChanged();
    // A floating snack bar the chat room shows (the core library draws nothing itself).
    void snackRequested(const QString &message);

private:
    void markData();
    // ---- row primitives (model rows: 0 is the newest)
    const Message &rowAt(int row) const { return m_store.at(count() - 1 - row); }
    void insertAt(int row, const QList<Message> &newestFirst);
    void removeAt(int row, int n);
    void moveTo(int from, int to);
    void replaceAt(int row, const Message &m);

    Ref m_ref;
    QString m_groupId;
    Status m_status = Status::Loading;
    std::optional<Error> m_error;
    bool m_hasMore = true;
    bool m_loadingMore = false;
    bool m_fetchQueued = false; // fetchMore's page waits for the next event-loop turn
    bool m_disposed = false;
    bool m_started = false;
    int m_revision = 0;
    MessageStore m_store;
    mutable std::shared_ptr<GroupListLink> m_link;
    std::unique_ptr<MessageSync> m_sync;
    std::unique_ptr<MessageActions> m_actions;
    std::unique_ptr<PollActions> m_polls;
};

// One notifier per open group, disposed with its last watcher.
extern const ProviderFamily<MessagesNotifier, QString> messagesProvider;

} // namespace kv
