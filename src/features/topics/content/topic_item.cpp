/*
 * Turns one chat message into the flat set of values a thread row draws. describe() fills a fresh
 * TopicItem in a fixed order: sender and badges, the quoted comment, the body, the file card, then
 * the reaction chips. Fields that do not apply keep their defaults, so the item can be compared
 * and stored as a plain value.
 */
#include "features/topics/content/topic_item.h"

#include "features/topics/content/topic_content.h"
#include "utils/text/formatters.h"
#include "utils/text/message_size.h"

namespace kv {

using namespace Qt::Literals::StringLiterals;

// The property is a QVariantList, so each group is wrapped on its own; the typed list stays in
// reactions.
QVariantList TopicItem::reactionsVariant() const
{
    QVariantList list;
    for (const ReactionGroup &g : reactions)
        list.append(QVariant::fromValue(g));
    return list;
}

TopicItem TopicItem::describe(const Message &m, const QString &userId, const QString &postAuthorId,
                              const std::optional<Message> &answered, bool highlighted)
{
    TopicItem t;
    t.id = m.id();
    t.message = m;
    t.senderName = m.sender().displayName();
    t.avatarUrl = m.sender().avatarUrl().value_or(QString());
    t.timeText = Formatters::messageTimestamp(m.createdAt());
    // Both ids are checked for empty first: a root built from a bare id is given an empty
    // sender_id, which would otherwise equal an unset user id.
    t.isMine = !userId.isEmpty() && m.senderId() == userId;
    t.isAuthor = !postAuthorId.isEmpty() && m.senderId() == postAuthorId;
    t.recalled = m.recalled();
    t.canEdit = t.isMine && !t.recalled && (m.contentType() == Message::kTypeText || m.contentType() == Message::kTypeHtml);
    t.highlighted = highlighted;
    // A recalled message shows no quote. When the answered comment was not passed in, the target
    // id is still kept and the state is QuoteMissing.
    if (!t.recalled && m.topicReplyTo()) {
        t.quoteTargetId = *m.topicReplyTo();
        if (answered) {
            t.quote = TopicKinds::QuoteShown;
            t.quoteName = answered->sender().displayName();
            t.quoteText = topics::quotePreview(*answered).simplified();
        } else {
            t.quote = TopicKinds::QuoteMissing;
        }
    }
    const topics::Body body = topics::bodyOf(m);
    t.bodyKind = BodyKind(body.kind);
    t.bodyText = body.text;
    if (body.kind == topics::Body::Html)
        t.bodyHtml = topics::styledMarkdownHtml(cutForDrawing(body.text)); // bodyText keeps all of it
    t.caption = body.caption;
    t.imageUrls = body.imageUrls;
    if (body.kind == topics::Body::Video || body.kind == topics::Body::FileCard) {
        const QString word = topics::fileKindWord(m.contentType());
        const QString name = body.file ? m.metadata().value(u"file_name"_s).toString() : QString();
        t.fileName = name.isEmpty() ? word : name;
        // A missing file or a size of 0 shows the kind word in place of a size, so the line under
        // the name is not left with "0".
        t.fileSizeText = body.file && body.file->fileSize() > 0 ? Formatters::fileSize(body.file->fileSize()) : word;
        t.fileIcon = m.contentType() == Message::kTypeVideo ? u"play-circle"_s
                     : m.contentType() == Message::kTypeAudio ? u"music-note"_s : u"file-outline"_s;
        t.fileUrl = body.file ? body.file->url() : QString();
        t.fileOpenable = topics::isOpenableFileUrl(t.fileUrl);
    }
    t.reactions = topics::reactionGroups(m.reactions(), userId);
    return t;
}

} // namespace kv
