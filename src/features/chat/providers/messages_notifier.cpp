#include "features/chat/providers/messages_notifier.h"

#include "features/chat/actions/message_actions.h"
#include "features/chat/actions/poll_actions.h"
#include "features/chat/providers/group_list_hand_over.h"
#include "features/chat/sync/message_sync.h"
#include "providers/current_user.h"

namespace kv {

// ---- life

MessagesNotifier::MessagesNotifier(Ref ref, QString groupId, QObject *parent)
    : QAbstractListModel(parent), m_ref(std::move(ref)), m_groupId(std::move(groupId))
{
    m_sync = std::make_unique<MessageSync>(*this);
    m_actions = std::make_unique<MessageActions>(*this);
    m_polls = std::make_unique<PollActions>(*this);
    // Connected first, so that whoever the signal reaches reads the new revision.
    connect(this, &MessagesNotifier::messagesChanged, this, [this] { ++m_revision; });
}

MessagesNotifier::~MessagesNotifier()
{
    dispose();
    // The parts go while the list is whole.
    m_polls.reset();
    m_actions.reset();
    m_sync.reset();
}

void MessagesNotifier::start()
{
    if (m_started || m_disposed)
        return;
    m_started = true;
    m_sync->start();
}

void MessagesNotifier::dispose()
{
    if (m_disposed)
        return;
    m_disposed = true;
    m_sync->dispose();
}

bool MessagesNotifier::mounted() const
{
    return !m_disposed && m_ref.mounted();
}

// ---- work handed to the parts

QCoro::Task<Result<void>> MessagesNotifier::loadMore()
{
    return m_sync->loadMore();
}

QCoro::Task<Result<void>> MessagesNotifier::jumpToMessage(QString messageId)
{
    return m_sync->jumpToMessage(std::move(messageId));
}

QCoro::Task<> MessagesNotifier::catchUp()
{
    return m_sync->catchUp();
}

QCoro::Task<bool> MessagesNotifier::sendText(QString text, QString contentType, std::optional<QJsonObject> metadata,
                                             std::optional<QString> replyTo)
{
    return m_actions->sendText(std::move(text), std::move(contentType), std::move(metadata), std::move(replyTo));
}

QCoro::Task<bool> MessagesNotifier::sendFile(QString contentType, FileMetadata file, QString caption,
                                             QJsonObject extraMetadata, std::optional<QString> replyTo)
{
    return m_actions->sendFile(std::move(contentType), std::move(file), std::move(caption), std::move(extraMetadata),
                               std::move(replyTo));
}

QCoro::Task<bool> MessagesNotifier::sendFiles(QString caption, QList<FileMetadata> files,
                                              std::optional<QString> replyTo, QJsonObject extraMetadata)
{
    return m_actions->sendFiles(std::move(caption), std::move(files), std::move(replyTo), std::move(extraMetadata));
}

QCoro::Task<Result<void>> MessagesNotifier::edit(QString messageId, QString content, std::optional<QString> contentType)
{
    return m_actions->edit(std::move(messageId), std::move(content), std::move(contentType));
}

QCoro::Task<Result<void>> MessagesNotifier::recall(QString messageId)
{
    return m_actions->recall(std::move(messageId));
}

QCoro::Task<Result<void>> MessagesNotifier::deleteMessage(QString messageId)
{
    return m_actions->deleteMessage(std::move(messageId));
}

QCoro::Task<Result<void>> MessagesNotifier::hideForMe(QString messageId)
{
    return m_actions->hideForMe(std::move(messageId));
}

QCoro::Task<Result<void>> MessagesNotifier::setPinned(QString messageId, bool pinned)
{
    return m_actions->setPinned(std::move(messageId), pinned);
}

QCoro::Task<> MessagesNotifier::addReaction(QString messageId, QString reactionKey)
{
    return m_actions->addReaction(std::move(messageId), std::move(reactionKey));
}

void MessagesNotifier::applyLocalMetadata(const QString &messageId, const QJsonObject &patch)
{
    m_actions->applyLocalMetadata(messageId, patch);
}

QCoro::Task<bool> MessagesNotifier::sendPoll(PollDraft draft)
{
    return m_polls->sendPoll(std::move(draft));
}

QCoro::Task<bool> MessagesNotifier::updatePoll(Poll poll, PollDraft draft)
{
    return m_polls->updatePoll(std::move(poll), std::move(draft));
}

QCoro::Task<bool> MessagesNotifier::deletePoll(Poll poll)
{
    return m_polls->deletePoll(std::move(poll));
}

QCoro::Task<Result<void>> MessagesNotifier::setMyPollVotes(QSet<int> optionIndexes, QString pollId)
{
    return m_polls->setMyPollVotes(std::move(optionIndexes), std::move(pollId));
}

QCoro::Task<std::optional<QString>> MessagesNotifier::addPollOption(QString pollId, QString text)
{
    return m_polls->addPollOption(std::move(pollId), std::move(text));
}

// ---- reading

int MessagesNotifier::rowOf(const QString &id) const
{
    const int pos = m_store.posOf(id);
    return pos < 0 ? -1 : count() - 1 - pos;
}

QString MessagesNotifier::userId() const
{
    if (!mounted())
        return {};
    Ref ref = m_ref;
    const std::shared_ptr<QString> id = ref.read(currentUserIdProvider);
    return id ? *id : QString();
}

bool MessagesNotifier::hiddenForMe(const Message &m) const
{
    const QString me = userId();
    return !me.isEmpty() && m.hiddenFor().contains(me);
}

QList<Message> MessagesNotifier::filterHidden(QList<Message> list) const
{
    const QString me = userId();
    if (me.isEmpty())
        return list;
    list.removeIf([&me](const Message &m) { return m.hiddenFor().contains(me); });
    return list;
}

std::shared_ptr<GroupListLink> MessagesNotifier::groupListLink() const
{
    // Own writes go to the group list of this container, and it tells which groups take only replies.
    if (!m_link && mounted()) {
        Ref ref = m_ref;
        m_link = ref.read(groupListLinkProvider);
    }
    return m_link;
}

bool MessagesNotifier::blocksBotRootPost(const std::optional<QString> &replyTo) const
{
    if (replyTo)
        return false;
    const std::shared_ptr<GroupListLink> link = groupListLink();
    const std::optional<QString> type = link ? link->groupType(m_groupId) : std::nullopt;
    return type && *type == QLatin1String("bot");
}

// ---- model

int MessagesNotifier::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant MessagesNotifier::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= count())
        return {};
    const Message &m = rowAt(index.row());
    switch (role) {
    case IdRole:
        return m.id();
    case MessageRole:
        return QVariant::fromValue(m);
    case SenderIdRole:
        return m.senderId();
    case SenderNameRole:
        return m.sender().displayName();
    case ContentRole:
        return m.content();
    case ContentTypeRole:
        return m.contentType();
    case CreatedAtRole:
        return m.createdAt();
    case IsPendingRole:
        return m.isPending();
    case RecalledRole:
        return m.recalled();
    case PinnedRole:
        return m.pinned();
    case EditedRole:
        return m.edited();
    case ReplyToRole:
        return m.replyToText();
    case MetadataRole:
        return m.metadataMap();
    default:
        return {};
    }
}

QHash<int, QByteArray> MessagesNotifier::roleNames() const
{
    return {
        {IdRole, "messageId"},       {MessageRole, "message"},       {SenderIdRole, "senderId"},
        {SenderNameRole, "senderName"}, {ContentRole, "content"},     {ContentTypeRole, "contentType"},
        {CreatedAtRole, "createdAt"}, {IsPendingRole, "isPending"},   {RecalledRole, "recalled"},
        {PinnedRole, "pinned"},       {EditedRole, "edited"},         {ReplyToRole, "replyTo"},
        {MetadataRole, "metadata"},
    };
}

bool MessagesNotifier::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_hasMore && !m_loadingMore && !m_fetchQueued && m_status == Status::Data
           && count() > 0 && mounted();
}

void MessagesNotifier::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    // Views and model testers may ask at any time, even while a change is being announced: the page
    // starts on the next turn of the event loop, from the oldest row once the change is done.
    m_fetchQueued = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_fetchQueued = false;
            loadMore();
        },
        Qt::QueuedConnection);
}

// ---- provider

const ProviderFamily<MessagesNotifier, QString> messagesProvider{
    QStringLiteral("messagesProvider"), [](Ref &ref, const QString &groupId) {
        auto notifier = std::make_shared<MessagesNotifier>(ref, groupId);
        std::weak_ptr<MessagesNotifier> weak = notifier;
        ref.onDispose([weak] {
            if (auto n = weak.lock())
                n->dispose();
        });
        notifier->start();
        return notifier;
    }};

} // namespace kv
