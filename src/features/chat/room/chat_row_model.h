#pragma once

#include "features/chat/providers/group_read_states.h"
#include "features/chat/providers/messages_notifier.h"
#include "features/chat/room/chat_rows.h"

#include <QAbstractListModel>
#include <QPointer>
#include <QSet>

#include <deque>
#include <vector>

namespace kv {


// The rows of a chat room's list over its MessagesNotifier: messages with their day and time dividers,
// run flags, reader avatars and the sent check, index 0 the newest row (notification channels: the
// oldest). Keyed by message id: each change of the messages or of the readers is worked out again and
// applied as removals, moves, inserts and in-place changes, never as a reset.
class ChatRowModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ rowCount NOTIFY countChanged)

public:
    enum Roles {
        RowKindRole = Qt::UserRole + 1, // ChatRow::Kind: 0 divider, 1 message
        KeyRole,
        DividerTextRole,
        MessageRole,        // kv::Message
        IsMineRole,
        FirstInRunRole,
        LastInRunRole,
        ReadersRole,        // the first four readers: [{userId, displayName, avatarUrl}]
        MoreReadersRole,    // how many readers are not drawn
        MoreReaderNamesRole,// their names, one per line
        SentRole,
        PendingRole,
        LayoutRole,         // BubbleDispatch::Layout
        BodyRole,           // BubbleDispatch::Body
        SenderColorRole,    // "#AARRGGBB"
        TimeTextRole,
        ReactionsRole,      // [{key, glyph, count, mine, tooltip}]
        ForwardedRole,
        EditedLabelRole,
        CardRole,           // drawn as a channel or topic post card
        SwipeRole,          // may be swiped to reply
        CallLogRole,        // {title, duration, icon, answered, color}
        PreviewRole,        // the one-line preview of the content (placeholders show it)
        StickerRole,        // the status sticker: {emoji, label, color, labelOnDark, labelOnLight}, or {}
        OwnStyleRole,       // drawn on the own colours: the user's own message, not recalled
        QuoteRole,          // carries the quote of the message it answers
        ShapeRole,          // BubbleDispatch::RowShape
    };
    Q_ENUM(Roles)

    static constexpr int kMaxAvatars = 4;

    explicit ChatRowModel(QObject *parent = nullptr);

    void setSource(MessagesNotifier *notifier);
    MessagesNotifier *source() const { return m_source; }

    struct Settings
    {
        QString userId;
        bool notificationChannel = false;
        bool topic = false;
        bool senderNamesShown = true;
        bool locked = false;
        QList<MemberRead> readers;
        bool operator==(const Settings &) const = default;
    };
    void setSettings(const Settings &settings);
    const Settings &settings() const { return m_settings; }

    // The row of a message, or -1.
    Q_INVOKABLE int rowOfMessage(const QString &messageId) const;
    // The row with that key (a message's or a divider's), or -1.
    Q_INVOKABLE int rowOfKey(const QString &key) const;

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;
    // A view asks for more at the list's end: the oldest row, except in a notification channel,
    // which reads from its oldest row at the top and ends at the newest. There the view's asking is
    // declined (it would load the whole history while the reader sits at the newest post); the
    // room's navigation asks as the reader nears the top.
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;

    // Works the rows out again from the source and applies the difference.
    void refresh();

Q_SIGNALS:
    void countChanged();

private:
    struct Row
    {
        ChatRow row;
        Message message;
        QList<MemberRead> readers;
        bool sent = false;
        bool operator==(const Row &) const = default;
    };
    ChatRowsInput rowsInput() const;
    std::vector<Row> computeRows();
    // Brings rows [from, from + oldCount) to `next` with removals, moves, inserts and changes.
    void apply(int from, int oldCount, std::vector<Row> next);
    // Messages only added at the newest end since the last pass (the live case): works out the rows of
    // the previous newest message and the new ones, and moves reader avatars and the sent check.
    bool appendAtNewest();
    void remember();
    ReadPlacement currentReads() const;

    QPointer<MessagesNotifier> m_source;
    Settings m_settings;
    std::deque<Row> m_rows; // live rows arrive at the front
    // What the last pass saw, for appendAtNewest(): the store's size and its oldest and newest ids,
    // each row's key by its distance from the oldest end, and the rows with readers or the sent check.
    int m_storeCount = 0;
    QString m_oldestId;
    QString m_newestId;
    QHash<QString, int> m_fromOldest;
    QSet<QString> m_readKeys;
    ReadPlacement m_reads;
};

// The width of a reader strip of n avatars of radius r: (n − 1) × (r + 2) + 2r + 2.4.
double seenAvatarsWidth(int n, double radius);

} // namespace kv
