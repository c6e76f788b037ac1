#include "features/chat/room/chat_row_model.h"

#include "features/chat/bubbles/bubble_dispatch.h"
#include "features/chat/bubbles/call_log_view.h"
#include "features/chat/bubbles/reaction_chips.h"
#include "features/chat/models/status_sticker.h"
#include "features/chat/providers/messages_notifier.h"
#include "utils/text/formatters.h"

#include <QSet>
#include <QVariantMap>

namespace kv {

ChatRowModel::ChatRowModel(QObject *parent) : QAbstractListModel(parent) {}

void ChatRowModel::setSource(MessagesNotifier *notifier)
{
    if (m_source == notifier)
        return;
    if (m_source)
        disconnect(m_source, nullptr, this, nullptr);
    m_source = notifier;
    if (m_source) {
        connect(m_source, &MessagesNotifier::messagesChanged, this, &ChatRowModel::refresh);
        connect(m_source, &MessagesNotifier::stateChanged, this, &ChatRowModel::refresh);
    }
    refresh();
}

void ChatRowModel::setSettings(const Settings &settings)
{
    if (m_settings == settings)
        return;
    // Whether a row is a post card or may be swiped follows from the room's kind, not from the row.
    const bool kindChanged = m_settings.notificationChannel != settings.notificationChannel
                             || m_settings.topic != settings.topic || m_settings.locked != settings.locked;
    m_settings = settings;
    m_storeCount = 0; // new readers or room kind: worked out afresh
    refresh();
    if (kindChanged && rowCount() > 0)
        Q_EMIT dataChanged(index(0), index(rowCount() - 1), {CardRole, SwipeRole});
}

ChatRowsInput ChatRowModel::rowsInput() const
{
    ChatRowsInput in;
    in.userId = m_settings.userId;
    in.threaded = m_settings.notificationChannel || m_settings.topic;
    in.reverse = !m_settings.notificationChannel;
    return in;
}

ReadPlacement ChatRowModel::currentReads() const
{
    const MessageStore &store = m_source->store();
    ReadPlacementInput readIn;
    readIn.userId = m_settings.userId;
    readIn.senderNamesShown = m_settings.senderNamesShown;
    readIn.readers = m_settings.readers;
    return placeReaders(store.count(), [&store](int pos) -> const Message & { return store.at(pos); }, readIn);
}

std::vector<ChatRowModel::Row> ChatRowModel::computeRows()
{
    std::vector<Row> out;
    m_reads = {};
    if (!m_source)
        return out;
    const MessageStore &store = m_source->store();
    const MessageAt at = [&store](int pos) -> const Message & { return store.at(pos); };
    std::vector<ChatRow> rows = buildChatRows(store.count(), at, rowsInput());
    m_reads = currentReads();
    const ReadPlacement &reads = m_reads;
    const QString sentId = reads.sentId();
    out.reserve(rows.size());
    for (ChatRow &r : rows) {
        Row row;
        row.message = store.at(r.pos);
        if (r.kind == ChatRow::MessageRow) {
            row.readers = reads.readersByMessage.value(r.key);
            row.sent = !sentId.isEmpty() && r.key == sentId;
        }
        row.row = std::move(r);
        out.push_back(std::move(row));
    }
    return out;
}

void ChatRowModel::refresh()
{
    if (appendAtNewest())
        return;
    apply(0, int(m_rows.size()), computeRows());
    remember();
}

void ChatRowModel::remember()
{
    m_fromOldest.clear();
    m_readKeys.clear();
    const int n = int(m_rows.size());
    m_fromOldest.reserve(n);
    for (int i = 0; i < n; ++i) {
        const Row &r = m_rows[size_t(i)];
        m_fromOldest.insert(r.row.key, n - 1 - i);
        if (!r.readers.isEmpty() || r.sent)
            m_readKeys.insert(r.row.key);
    }
    const MessageStore *store = m_source ? &m_source->store() : nullptr;
    m_storeCount = store ? store->count() : 0;
    m_oldestId = m_storeCount > 0 ? store->at(0).id() : QString();
    m_newestId = m_storeCount > 0 ? store->at(m_storeCount - 1).id() : QString();
}

bool ChatRowModel::appendAtNewest()
{
    if (!m_source || m_settings.notificationChannel || m_storeCount == 0)
        return false;
    const MessageStore &store = m_source->store();
    const int n = store.count();
    if (n <= m_storeCount || store.at(0).id() != m_oldestId || store.at(m_storeCount - 1).id() != m_newestId)
        return false;
    // The rows of the previous newest message (its run may continue) and of the new ones, with the
    // message before them as their older neighbour.
    const int p0 = m_storeCount - 1;
    const int start = qMax(0, p0 - 1);
    std::vector<ChatRow> sub = buildChatRows(n - start, [&store, start](int i) -> const Message & { return store.at(start + i); },
                                             rowsInput());
    ReadPlacementInput readIn;
    readIn.userId = m_settings.userId;
    readIn.senderNamesShown = m_settings.senderNamesShown;
    readIn.readers = m_settings.readers;
    m_reads = placeReadersAfterAppend(std::move(m_reads), n, m_storeCount,
                                      [&store](int pos) -> const Message & { return store.at(pos); }, readIn);
    const ReadPlacement &reads = m_reads;
    const QString sentId = reads.sentId();
    std::vector<Row> prefix;
    for (ChatRow &r : sub) {
        r.pos += start;
        if (r.pos < p0)
            continue;
        Row row;
        row.message = store.at(r.pos);
        if (r.kind == ChatRow::MessageRow) {
            row.readers = reads.readersByMessage.value(r.key);
            row.sent = !sentId.isEmpty() && r.key == sentId;
        }
        row.row = std::move(r);
        prefix.push_back(std::move(row));
    }
    int oldPrefix = 0;
    while (oldPrefix < int(m_rows.size()) && m_rows[size_t(oldPrefix)].row.pos >= p0)
        ++oldPrefix;
    const int before = int(m_rows.size());
    apply(0, oldPrefix, std::move(prefix));
    const int added = int(m_rows.size()) - before;

    // Reader avatars and the sent check that moved off rows further up.
    const int size = int(m_rows.size());
    for (int i = 0; i < oldPrefix + added; ++i)
        m_fromOldest.insert(m_rows[size_t(i)].row.key, size - 1 - i);
    QSet<QString> keys = m_readKeys;
    for (auto it = reads.readersByMessage.cbegin(); it != reads.readersByMessage.cend(); ++it)
        keys.insert(it.key());
    if (!sentId.isEmpty())
        keys.insert(sentId);
    m_readKeys.clear();
    for (const QString &key : std::as_const(keys)) {
        const auto at = m_fromOldest.constFind(key);
        if (at == m_fromOldest.cend())
            continue;
        const int i = size - 1 - *at;
        Row &r = m_rows[size_t(i)];
        const QList<MemberRead> readers = reads.readersByMessage.value(key);
        const bool sent = key == sentId;
        if (r.readers != readers || r.sent != sent) {
            r.readers = readers;
            r.sent = sent;
            Q_EMIT dataChanged(index(i), index(i), {ReadersRole, MoreReadersRole, MoreReaderNamesRole, SentRole});
        }
        if (!readers.isEmpty() || sent)
            m_readKeys.insert(key);
    }
    m_storeCount = n;
    m_newestId = store.at(n - 1).id();
    return true;
}

int ChatRowModel::rowOfMessage(const QString &messageId) const
{
    for (int i = 0; i < int(m_rows.size()); ++i) {
        if (m_rows[size_t(i)].row.kind == ChatRow::MessageRow && m_rows[size_t(i)].row.key == messageId)
            return i;
    }
    return -1;
}

int ChatRowModel::rowOfKey(const QString &key) const
{
    for (int i = 0; i < int(m_rows.size()); ++i) {
        if (m_rows[size_t(i)].row.key == key)
            return i;
    }
    return -1;
}

int ChatRowModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

namespace {

QVariantList readersForView(const QList<MemberRead> &readers)
{
    QVariantList out;
    for (qsizetype i = 0; i < readers.size() && i < ChatRowModel::kMaxAvatars; ++i) {
        const MemberRead &r = readers[i];
        out.append(QVariantMap{{QStringLiteral("userId"), r.userId},
                               {QStringLiteral("displayName"), r.displayName},
                               {QStringLiteral("avatarUrl"), r.avatarUrl.value_or(QString())}});
    }
    return out;
}

QVariantMap callLogForView(const Message &m)
{
    const CallLogView v = CallLogView::of(m);
    return {{QStringLiteral("title"), v.title},
            {QStringLiteral("duration"), v.duration},
            {QStringLiteral("icon"), v.icon},
            {QStringLiteral("answered"), v.answered},
            {QStringLiteral("color"), StatusSticker::argbName(v.color)}};
}

} // namespace

QVariant ChatRowModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= int(m_rows.size()))
        return {};
    const Row &r = m_rows[size_t(index.row())];
    const Message &m = r.message;
    const bool isMessage = r.row.kind == ChatRow::MessageRow;
    const auto card = [&] { return isMessage && (m_settings.notificationChannel || (m_settings.topic && !m.replyTo())); };
    switch (role) {
    case RowKindRole:
        return int(r.row.kind);
    case KeyRole:
        return r.row.key;
    case DividerTextRole:
        if (isMessage)
            return QString();
        return r.row.isTimeDivider ? Formatters::clock(m.createdAt()) : Formatters::dayLabel(m.createdAt());
    case MessageRole:
        return QVariant::fromValue(m);
    case IsMineRole:
        return r.row.isMine;
    case FirstInRunRole:
        return r.row.firstInRun;
    case LastInRunRole:
        return r.row.lastInRun;
    case ReadersRole:
        return readersForView(r.readers);
    case MoreReadersRole:
        return int(qMax<qsizetype>(0, r.readers.size() - kMaxAvatars));
    case MoreReaderNamesRole: {
        QStringList names;
        for (qsizetype i = kMaxAvatars; i < r.readers.size(); ++i)
            names << r.readers[i].displayName;
        return names.join(QLatin1Char('\n'));
    }
    case SentRole:
        return r.sent;
    case PendingRole:
        return m.isPending();
    case LayoutRole:
        return int(BubbleDispatch::layoutOf(m));
    case BodyRole:
        return int(BubbleDispatch::bodyOf(m));
    case SenderColorRole:
        return StatusSticker::argbName(senderColor(m.senderId()));
    case TimeTextRole:
        return Formatters::messageTimestamp(m.createdAt());
    case ReactionsRole:
        return reactionChipsForView(reactionChips(m.reactions(), m_settings.userId));
    case ForwardedRole:
        return BubbleDispatch::isForwarded(m) && !m.recalled();
    case EditedLabelRole:
        return BubbleDispatch::showsEditedLabel(m) && !m.recalled();
    case CardRole:
        return card();
    case ShapeRole:
        return int(isMessage ? BubbleDispatch::rowShapeOf(m, card()) : BubbleDispatch::OtherRow);
    case SwipeRole:
        return isMessage && !m_settings.locked && !m_settings.topic && !m.recalled()
               && m.contentType() != Message::kTypeSystem && BubbleDispatch::layoutOf(m) != BubbleDispatch::Card;
    case OwnStyleRole:
        return r.row.isMine && !m.recalled();
    case QuoteRole:
        return m.hasReplyInfo();
    case CallLogRole:
        return BubbleDispatch::layoutOf(m) == BubbleDispatch::CallLog ? callLogForView(m) : QVariantMap();
    case StickerRole: {
        const std::optional<StatusSticker> sticker = m.statusSticker();
        if (!sticker)
            return QVariantMap();
        return QVariantMap{{QStringLiteral("emoji"), sticker->emoji()},
                           {QStringLiteral("label"), sticker->label()},
                           {QStringLiteral("color"), sticker->colorName()},
                           {QStringLiteral("labelOnDark"), sticker->labelOnDarkName()},
                           {QStringLiteral("labelOnLight"), sticker->labelOnLightName()}};
    }
    case PreviewRole:
        return Formatters::messagePreview(m.content(), m.contentType());
    default:
        return {};
    }
}

QHash<int, QByteArray> ChatRowModel::roleNames() const
{
    return {
        {RowKindRole, "rowKind"},       {KeyRole, "rowKey"},
        {DividerTextRole, "dividerText"}, {MessageRole, "message"},
        {IsMineRole, "isMine"},         {FirstInRunRole, "firstInRun"},
        {LastInRunRole, "lastInRun"},   {ReadersRole, "readers"},
        {MoreReadersRole, "moreReaders"}, {MoreReaderNamesRole, "moreReaderNames"},
        {SentRole, "sent"},             {PendingRole, "pending"},
        {LayoutRole, "bubbleLayout"},   {BodyRole, "bubbleBody"},
        {SenderColorRole, "senderColor"}, {TimeTextRole, "timeText"},
        {ReactionsRole, "reactions"},   {ForwardedRole, "forwarded"},
        {EditedLabelRole, "editedLabel"}, {CardRole, "isCard"},
        {SwipeRole, "swipeable"},       {CallLogRole, "callLog"},
        {PreviewRole, "previewText"},   {StickerRole, "sticker"},
        {OwnStyleRole, "ownStyle"},     {QuoteRole, "hasQuote"},
        {ShapeRole, "rowShape"},
    };
}

bool ChatRowModel::canFetchMore(const QModelIndex &parent) const
{
    return m_source && !m_settings.notificationChannel && m_source->canFetchMore(parent);
}

void ChatRowModel::fetchMore(const QModelIndex &parent)
{
    if (canFetchMore(parent))
        m_source->fetchMore(parent);
}

double seenAvatarsWidth(int n, double radius)
{
    if (n <= 0)
        return 0;
    return (n - 1) * (radius + 2) + 2 * radius + 2.4;
}

} // namespace kv
