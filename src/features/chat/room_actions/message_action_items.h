#pragma once

#include "features/chat/models/message.h"

#include <QList>
#include <QString>

namespace kv {

// Where a message's actions are offered: the hover bar's more menu, the right-click menu, the sheet.
enum class ActionSurface { HoverMenu, ContextMenu, Sheet };

struct ActionContext
{
    bool own = false;          // the signed-in user sent the message
    bool replyBlocked = false; // announcement group and not its admin, or a DM with a disabled peer
    QString groupType;
};

struct ActionItem
{
    QString id;       // "reply", "edit", "history", "copy", "copyImage", "select", "forward", "pin", "recall", "hide"
    QString label;
    QString icon;
    bool danger = false;
    bool operator==(const ActionItem &) const = default;
};

// The actions a message offers on one surface, in display order.
QList<ActionItem> messageActionItems(const Message &m, ActionSurface surface, const ActionContext &ctx);

// The text a copy or the text page uses: a "text" message as stored, an "html" one turned into
// Markdown without the text of its scripts and styles; neither with zero-width characters (the
// composer ends every mention with one).
QString messagePlainText(const Message &m);

// The transcript of selected messages, oldest first: "[<time>] <name>: <text>" per line, a recalled one
// as "[Tin nhắn đã thu hồi]", other contents as stored; trailing whitespace removed.
QString selectionTranscript(QList<Message> messages);

} // namespace kv
