#pragma once

#include "features/chat/models/message.h"

#include <QObject>
#include <QString>

namespace kv {

// How the message list draws one message: the outer shape first (poll, call log, workflow card,
// system pill, or the ordinary frame with its buzz, sticker, thumbs-up or box), then, for a box,
// its body. Kinds whose views are not built yet are drawn by a neutral placeholder.
class BubbleDispatch : public QObject
{
    Q_OBJECT

public:
    enum Layout {
        Poll,       // centred poll card
        CallLog,    // call-log card, recalled or not
        Card,       // workflow card (tasks, leaves, duty rosters, calendar, documents)
        SystemPill, // centred system notice
        Buzz,       // urgent alert
        Sticker,    // status sticker of a known key
        ThumbsUp,   // the large thumbs-up
        Box,        // the ordinary bubble box
    };
    Q_ENUM(Layout)

    enum Body {
        Recalled,
        ImageGrid,
        Image,
        Video,
        File,
        Audio,
        Html,
        TaskAction,
        Text,
    };
    Q_ENUM(Body)

    // Which kind of list row draws a message: rows of one kind are made alike, and the list keeps the
    // kinds apart when it reuses rows scrolled away, so that a reused row rarely makes its parts anew.
    enum RowShape {
        TextRow,   // a text or "html" body in a box with neither a quote nor a forwarded frame
        FramedRow, // any other message in the ordinary frame
        OtherRow,  // post cards, polls, workflow cards, the call log, system notices, dividers
    };
    Q_ENUM(RowShape)

    static Layout layoutOf(const Message &m);
    // `card`: the row draws the message as a post card.
    static RowShape rowShapeOf(const Message &m, bool card);
    static Body bodyOf(const Message &m);
    // The workflow card kinds, in the order they are tested.
    static bool isCardKind(const QString &kind);
    // metadata.kind when it is text, else "".
    static QString kindOf(const Message &m);
    // The forwarded flag: metadata.forwarded holds true.
    static bool isForwarded(const Message &m);
    // The "đã chỉnh sửa" label: edited "text" messages only (not "html").
    static bool showsEditedLabel(const Message &m);
};

// The eight sender-name colours (0xAARRGGBB) and the stable pick of one for a sender id: FNV-1a over
// the id's UTF-16 units, so that a sender keeps the colour between runs.
quint32 senderColor(const QString &senderId);
// That hash: FNV-1a over the text's UTF-16 units, the same in every run.
quint32 stableTextHash(const QString &text);

// The bubble's corners: 12 px, except 4 px on the sender's side where the run continues.
struct BubbleCorners
{
    int topLeft = 12;
    int topRight = 12;
    int bottomLeft = 12;
    int bottomRight = 12;
    bool operator==(const BubbleCorners &) const = default;
};
BubbleCorners bubbleCorners(bool isMine, bool firstInRun, bool lastInRun);

} // namespace kv
