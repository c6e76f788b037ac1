/*
 * Sorts a message by what it holds into the shape it is drawn in. layoutOf picks the outer frame,
 * bodyOf the content of a box, and rowShapeOf joins both answers into the kind of row. Their tests
 * run in a fixed order and the first match wins, so moving one changes messages that fit several.
 * The remaining functions derive a sender's colour from a hash of the id, and corner radii from a
 * bubble's place in its run.
 */
#include "features/chat/bubbles/bubble_dispatch.h"

#include "features/chat/media_bubbles/media_layout.h"
#include "features/chat/models/status_sticker.h"

#include <QSet>

namespace kv {

namespace {

const QString kKindCall = QStringLiteral("call");
const QString kKindBuzz = QStringLiteral("buzz");
const QString kKindSticker = QStringLiteral("sticker");

} // namespace

QString BubbleDispatch::kindOf(const Message &m)
{
    const QJsonValue v = m.metadata().value(Message::kMetaKind);
    return v.isString() ? v.toString() : QString();
}

bool BubbleDispatch::isForwarded(const Message &m)
{
    const QJsonValue v = m.metadata().value(Message::kMetaForwarded);
    // Must be a JSON boolean: the number 1 or the text "true" does not count.
    return v.isBool() && v.toBool();
}

bool BubbleDispatch::showsEditedLabel(const Message &m)
{
    return m.edited() && m.contentType() == Message::kTypeText;
}

bool BubbleDispatch::isCardKind(const QString &kind)
{
    static const QSet<QString> kinds = {
        QStringLiteral("task_invite"), QStringLiteral("task_reminder"), QStringLiteral("doc_share"),
        QStringLiteral("task_done"), QStringLiteral("task_reopen"), QStringLiteral("subtask_claimed"),
        QStringLiteral("task_deadline"), QStringLiteral("task_done_request"),
        QStringLiteral("task_extend_request"), QStringLiteral("task_extend_result"),
        QStringLiteral("task_extend_cancelled"), QStringLiteral("leave_request"),
        QStringLiteral("leave_handover"), QStringLiteral("calendar_invite"),
        QStringLiteral("calendar_reminder"), QStringLiteral("calendar_updated"),
        QStringLiteral("calendar_cancelled"), QStringLiteral("calendar_occurrence_cancelled"),
        QStringLiteral("calendar_occurrence_restored"), QStringLiteral("duty_roster_assigned"),
        QStringLiteral("duty_roster_review"), QStringLiteral("duty_roster_result"),
        QStringLiteral("duty_swap_request"), QStringLiteral("duty_swap_result"),
        QStringLiteral("duty_manager_cancel_notice"), QStringLiteral("duty_roster_added"),
        QStringLiteral("duty_roster_updated"), QStringLiteral("duty_roster_cancelled"),
    };
    return kinds.contains(kind);
}

BubbleDispatch::RowShape BubbleDispatch::rowShapeOf(const Message &m, bool card)
{
    const Layout layout = layoutOf(m);
    if (card || (layout != Box && layout != Buzz && layout != Sticker && layout != ThumbsUp))
        return OtherRow;
    const Body body = bodyOf(m);
    const bool forwarded = isForwarded(m) && !m.recalled();
    // A plain text gives TextRow. The same text with a quote, forwarded or recalled gives
    // FramedRow, the last because bodyOf then answers Recalled.
    if (layout == Box && (body == Text || body == Html) && !m.hasReplyInfo() && !forwarded)
        return TextRow;
    return FramedRow;
}

BubbleDispatch::Layout BubbleDispatch::layoutOf(const Message &m)
{
    const QString kind = kindOf(m);
    const bool recalled = m.recalled();
    if (m.contentType() == Message::kTypePoll && !recalled)
        return Poll;
    // Has no recalled check, so a recalled call keeps its log card. It must precede SystemPill,
    // which would take every call.
    if (m.contentType() == Message::kTypeSystem && kind == kKindCall)
        return CallLog;
    // Precedes SystemPill because a card may carry the system type. Once recalled it falls through
    // to SystemPill, or to Box for another type.
    if (!recalled && isCardKind(kind))
        return Card;
    if (m.contentType() == Message::kTypeSystem)
        return SystemPill;
    if (!recalled && kind == kKindBuzz)
        return Buzz;
    if (!recalled && kind == kKindSticker && m.statusSticker())
        return Sticker;
    // Blanks around it are ignored, but a second emoji or a skin tone makes it ordinary text.
    if (!recalled && m.contentType() == Message::kTypeText && m.content().trimmed() == QStringLiteral("👍"))
        return ThumbsUp;
    return Box;
}

BubbleDispatch::Body BubbleDispatch::bodyOf(const Message &m)
{
    if (m.recalled())
        return Recalled;
    // Asked before the content type, so a multi-image message is a grid whatever its type.
    if (m.isMultiImage())
        return ImageGrid;
    const QString &type = m.contentType();
    if (type == Message::kTypeImage)
        return Image;
    if (type == Message::kTypeVideo)
        return Video;
    if (type == Message::kTypeFile)
        return media_bubbles::fileIsVideo(m) ? Video : File;
    if (type == Message::kTypeAudio)
        return Audio;
    if (type == Message::kTypeHtml)
        return Html;
    if (type == Message::kTypeTaskAction)
        return TaskAction;
    // Types not named above also end here and are shown as text.
    return Text;
}

quint32 senderColor(const QString &senderId)
{
    static constexpr quint32 palette[8] = {0xFF1FA463, 0xFFE8732C, 0xFF2F80ED, 0xFF9B51E0,
                                           0xFF13A8A8, 0xFFD14D72, 0xFFC99A2B, 0xFF5B6EE1};
    if (senderId.isEmpty())
        return palette[0];
    // The hash is unsigned, so the index stays within 0 to 7. The id "a" hashes to 0xE40C292C,
    // which leaves 4: 0xFF13A8A8.
    return palette[stableTextHash(senderId) % 8];
}

quint32 stableTextHash(const QString &text)
{
    quint32 hash = 2166136261u;
    for (QChar c : text) {
        // FNV-1a mixes the unit in before it multiplies; swapping the two steps would give senders
        // other colours. The product wraps at 32 bits by design of the hash.
        hash ^= c.unicode();
        hash *= 16777619u;
    }
    return hash;
}

BubbleCorners bubbleCorners(bool isMine, bool firstInRun, bool lastInRun)
{
    // Starts with 12 everywhere, so the side away from the sender stays round. One's own first
    // bubble of several gets topRight 12 and bottomRight 4.
    BubbleCorners c;
    const int top = firstInRun ? 12 : 4;
    const int bottom = lastInRun ? 12 : 4;
    if (isMine) {
        c.topRight = top;
        c.bottomRight = bottom;
    } else {
        c.topLeft = top;
        c.bottomLeft = bottom;
    }
    return c;
}

} // namespace kv
