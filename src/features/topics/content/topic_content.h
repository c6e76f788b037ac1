#pragma once

#include "features/chat/models/message.h"
#include "features/chat/models/message_reaction.h"
#include "models/file_metadata.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kv {

// What the thread page shows of a message: the one-line quote, the reaction chips, the parts of the
// body and the file card. Texts are Vietnamese as the views show them.
namespace topics {

// One line for a message quoted above a comment or in the replying banner.
QString quotePreview(const Message &m);

// Reactions gathered by key in the order keys were first seen; keys without users are left out.
QList<ReactionGroup> reactionGroups(const QList<MessageReaction> &reactions, const QString &myUserId);

// The six reaction keys the pickers offer, in order.
const QStringList &pickerKeys();

// The body of a message by content type: an optional caption (shown above) and the media part.
struct Body
{
    enum Kind { Text, Html, Images, Video, FileCard };
    Kind kind = Text;
    QString text;          // Text: the content; Html: the content as Markdown
    QString caption;       // shown above the media part when not blank
    QStringList imageUrls; // Images
    std::optional<FileMetadata> file;
};
Body bodyOf(const Message &m);

// The word for a file card without a name or size: "Video", "Âm thanh" or "Tệp".
QString fileKindWord(const QString &contentType);
// Whether a file card's URL may be opened: only web addresses, never local files or other schemes.
bool isOpenableFileUrl(const QString &url);

// A Markdown text as styled rich text for display: every character escaped, the markers left out and
// the marked stretches bold, underlined, italic, struck through or at their pixel size. Nothing from
// the text can become a tag, a link or an image.
QString styledMarkdownHtml(const QString &markdown);

} // namespace topics
} // namespace kv
