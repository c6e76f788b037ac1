/*
 * Decides which actions a message offers and builds the plain text that copying uses.
 * `messageActionItems` appends in display order, each entry under its own condition, so moving a
 * block moves the menu entry. `selectionTranscript` takes each line's text from `messagePlainText`
 * unless the message was recalled.
 */
#include "features/chat/room_actions/message_action_items.h"

#include "utils/text/formatters.h"
#include "utils/text/text_format_utils.h"

#include <algorithm>

namespace kv {

QList<ActionItem> messageActionItems(const Message &m, ActionSurface surface, const ActionContext &ctx)
{
    QList<ActionItem> items;
    // System messages offer nothing, not even pin and hide, which every other message gets.
    if (m.contentType() == Message::kTypeSystem)
        return items;
    // A recalled message fails each `live` test below, which leaves just pin and hide.
    const bool live = !m.recalled();
    const QString &type = m.contentType();
    const bool textual = type == Message::kTypeText || type == Message::kTypeHtml;
    const bool hover = surface == ActionSurface::HoverMenu;
    const bool sheet = surface == ActionSurface::Sheet;

    // The hover menu has no reply entry; `RoomActions::canReply` repeats the other conditions for
    // the hover bar's button, so the two have to change together.
    if (!hover && live && !ctx.replyBlocked) {
        const bool comment = ctx.groupType == u"topic" || ctx.groupType == u"bot";
        items.append({QStringLiteral("reply"), comment ? QStringLiteral("Bình luận") : QStringLiteral("Trả lời"),
                      QStringLiteral("reply")});
    }
    if (ctx.own && live && type == Message::kTypeText)
        items.append({QStringLiteral("edit"), QStringLiteral("Chỉnh sửa"), QStringLiteral("pencil")});
    if (m.edited() && live)
        items.append({QStringLiteral("history"), hover ? QStringLiteral("Lịch sử sửa") : QStringLiteral("Lịch sử chỉnh sửa"),
                      QStringLiteral("clock")});
    // In the hover menu an html message has no copy entry, while the other surfaces offer it.
    if (live && (hover ? type == Message::kTypeText : textual))
        items.append({QStringLiteral("copy"), QStringLiteral("Sao chép"), QStringLiteral("content-copy")});
    if (surface == ActionSurface::ContextMenu && live && type == Message::kTypeImage)
        items.append({QStringLiteral("copyImage"), QStringLiteral("Sao chép ảnh"), QStringLiteral("image")});
    if (sheet && live && textual)
        items.append({QStringLiteral("select"), QStringLiteral("Chọn văn bản"), QStringLiteral("cursor-text")});
    if (live && type != Message::kTypePoll && type != Message::kTypeTaskAction)
        items.append({QStringLiteral("forward"), QStringLiteral("Chuyển tiếp"), QStringLiteral("forwarded")});
    items.append({QStringLiteral("pin"), m.pinned() ? QStringLiteral("Bỏ ghim") : QStringLiteral("Ghim"), QStringLiteral("pin")});
    if (ctx.own && live)
        items.append({QStringLiteral("recall"), QStringLiteral("Thu hồi"), QStringLiteral("no-entry"), true});
    items.append({QStringLiteral("hide"), QStringLiteral("Gỡ ở phía tôi"), QStringLiteral("eye-off"), true});
    return items;
}

QString messagePlainText(const Message &m)
{
    return m.contentType() == Message::kTypeHtml ? TextFormatUtils::htmlCopyText(m.content())
                                                 : TextFormatUtils::withoutZeroWidth(m.content());
}

QString selectionTranscript(QList<Message> messages)
{
    // The list is a by-value parameter, so sorting leaves the caller's order alone; messages with
    // equal times keep their given order.
    std::stable_sort(messages.begin(), messages.end(),
                     [](const Message &a, const Message &b) { return a.createdAt() < b.createdAt(); });
    QString out;
    for (const Message &m : messages) {
        out += u'[' + Formatters::messageTimestamp(m.createdAt()) + QStringLiteral("] ") + m.sender().displayName()
               + QStringLiteral(": ") + (m.recalled() ? QStringLiteral("[Tin nhắn đã thu hồi]") : messagePlainText(m)) + u'\n';
    }
    // Also trims the last message's own trailing blanks: one with empty text ends at "name:".
    while (!out.isEmpty() && out.back().isSpace())
        out.chop(1);
    return out;
}

} // namespace kv
