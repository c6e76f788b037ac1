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
    m_settings = settings;
    refresh();
}

std::vector<ChatRowModel::Row> ChatRowModel::computeRows() const
{
    std::vector<Row> out;
    if (!m_source)
        return out;
    const MessageStore &store = m_source->store();
    const MessageAt at = [&store](int pos) -> const Message & { return store.at(pos); };
    const int n = store.count();
    ChatRowsInput in;
    in.userId = m_settings.userId;
    in.threaded = m_settings.notificationChannel || m_settings.topic;
    in.reverse = !m_settings.notificationChannel;
    std::vector<ChatRow> rows = buildChatRows(n, at, in);
    ReadPlacementInput readIn;
    readIn.userId = m_settings.userId;
    readIn.senderNamesShown = m_settings.senderNamesShown;
    readIn.readers = m_settings.readers;
    const ReadPlacement reads = placeReaders(n, at, readIn);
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
    apply(computeRows());
}

void ChatRowModel::apply(std::vector<Row> next)
{
    const int before = int(m_rows.size());
    QSet<QString> nextKeys;
    nextKeys.reserve(qsizetype(next.size()));
    for (const Row &r : next)
        nextKeys.insert(r.row.key);

    // Removals, as contiguous ranges from the end.
    for (int i = int(m_rows.size()) - 1; i >= 0;) {
        if (nextKeys.contains(m_rows[size_t(i)].row.key)) {
            --i;
            continue;
        }
        int first = i;
        while (first > 0 && !nextKeys.contains(m_rows[size_t(first - 1)].row.key))
            --first;
        beginRemoveRows({}, first, i);
        m_rows.erase(m_rows.begin() + first, m_rows.begin() + i + 1);
        endRemoveRows();
        i = first - 1;
    }

    QSet<QString> present;
    present.reserve(qsizetype(m_rows.size()));
    for (const Row &r : m_rows)
        present.insert(r.row.key);

    for (int i = 0; i < int(next.size()); ++i) {
        Row &want = next[size_t(i)];
        if (i < int(m_rows.size()) && m_rows[size_t(i)].row.key == want.row.key) {
            if (!(m_rows[size_t(i)] == want)) {
                m_rows[size_t(i)] = std::move(want);
                const QModelIndex idx = index(i);
                Q_EMIT dataChanged(idx, idx);
            }
            continue;
        }
        if (present.contains(want.row.key)) {
            int from = i + 1;
            while (m_rows[size_t(from)].row.key != want.row.key)
                ++from;
            beginMoveRows({}, from, from, {}, i);
            Row moved = std::move(m_rows[size_t(from)]);
            m_rows.erase(m_rows.begin() + from);
            m_rows.insert(m_rows.begin() + i, std::move(moved));
            endMoveRows();
            if (!(m_rows[size_t(i)] == want)) {
                m_rows[size_t(i)] = std::move(want);
                Q_EMIT dataChanged(index(i), index(i));
            }
            continue;
        }
        int last = i;
        while (last + 1 < int(next.size()) && !present.contains(next[size_t(last + 1)].row.key))
            ++last;
        beginInsertRows({}, i, last);
        m_rows.insert(m_rows.begin() + i, std::make_move_iterator(next.begin() + i),
                      std::make_move_iterator(next.begin() + last + 1));
        endInsertRows();
        i = last;
    }
    if (int(m_rows.size()) != before)
        Q_EMIT countChanged();
}

int ChatRowModel::rowOfMessage(const QString &messageId) const
{
    for (int i = 0; i < int(m_rows.size()); ++i) {
        if (m_rows[size_t(i)].row.kind == ChatRow::MessageRow && m_rows[size_t(i)].row.key == messageId)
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
        return isMessage && (m_settings.notificationChannel || (m_settings.topic && !m.replyTo()));
    case SwipeRole:
        return isMessage && !m_settings.locked && !m_settings.topic && !m.recalled()
               && m.contentType() != Message::kTypeSystem;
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
    };
}

bool ChatRowModel::canFetchMore(const QModelIndex &parent) const
{
    return m_source && m_source->canFetchMore(parent);
}

void ChatRowModel::fetchMore(const QModelIndex &parent)
{
    if (m_source)
        m_source->fetchMore(parent);
}

double seenAvatarsWidth(int n, double radius)
{
    if (n <= 0)
        return 0;
    return (n - 1) * (radius + 2) + 2 * radius + 2.4;
}

} // namespace kv
