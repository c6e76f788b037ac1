#pragma once

#include "features/chat/models/message.h"
#include "features/chat/models/message_reaction.h"

#include <QList>
#include <QMetaType>
#include <QString>
#include <QStringList>
#include <QVariantList>

namespace kv {

// What a thread item shows above and as its body.
namespace TopicKinds {
Q_NAMESPACE
enum Quote { NoQuote, QuoteShown, QuoteMissing };
Q_ENUM_NS(Quote)
enum BodyKind { Text, Html, Images, Video, FileCard };
Q_ENUM_NS(BodyKind)
} // namespace TopicKinds

// One message of a thread as its card or comment item shows it: sender, time, badges, quote, body
// parts, actions offered and reaction chips.
class TopicItem
{
    Q_GADGET
    Q_PROPERTY(QString id MEMBER id CONSTANT)
    Q_PROPERTY(kv::Message message MEMBER message CONSTANT)
    Q_PROPERTY(QString senderName MEMBER senderName CONSTANT)
    Q_PROPERTY(QString avatarUrl MEMBER avatarUrl CONSTANT)
    Q_PROPERTY(QString timeText MEMBER timeText CONSTANT)
    Q_PROPERTY(bool isMine MEMBER isMine CONSTANT)
    Q_PROPERTY(bool isAuthor MEMBER isAuthor CONSTANT)
    Q_PROPERTY(bool recalled MEMBER recalled CONSTANT)
    Q_PROPERTY(bool canEdit MEMBER canEdit CONSTANT)
    Q_PROPERTY(bool highlighted MEMBER highlighted CONSTANT)
    // A TopicKinds::Quote.
    Q_PROPERTY(int quote READ quoteValue CONSTANT)
    Q_PROPERTY(QString quoteName MEMBER quoteName CONSTANT)
    Q_PROPERTY(QString quoteText MEMBER quoteText CONSTANT)
    Q_PROPERTY(QString quoteTargetId MEMBER quoteTargetId CONSTANT)
    // A TopicKinds::BodyKind.
    Q_PROPERTY(int bodyKind READ bodyKindValue CONSTANT)
    Q_PROPERTY(QString bodyText MEMBER bodyText CONSTANT)
    Q_PROPERTY(QString bodyHtml MEMBER bodyHtml CONSTANT)
    Q_PROPERTY(QString caption MEMBER caption CONSTANT)
    Q_PROPERTY(QStringList imageUrls MEMBER imageUrls CONSTANT)
    Q_PROPERTY(QString fileName MEMBER fileName CONSTANT)
    Q_PROPERTY(QString fileSizeText MEMBER fileSizeText CONSTANT)
    Q_PROPERTY(QString fileIcon MEMBER fileIcon CONSTANT)
    Q_PROPERTY(QString fileUrl MEMBER fileUrl CONSTANT)
    Q_PROPERTY(bool fileOpenable MEMBER fileOpenable CONSTANT)
    // The chips as kv::ReactionGroup values.
    Q_PROPERTY(QVariantList reactions READ reactionsVariant CONSTANT)

public:
    using Quote = TopicKinds::Quote;
    using BodyKind = TopicKinds::BodyKind;

    QString id;
    Message message;
    QString senderName;
    QString avatarUrl;
    QString timeText;
    bool isMine = false;
    bool isAuthor = false;
    bool recalled = false;
    bool canEdit = false;
    bool highlighted = false;
    Quote quote = TopicKinds::NoQuote;
    QString quoteName;
    QString quoteText;
    QString quoteTargetId;
    BodyKind bodyKind = TopicKinds::Text;
    QString bodyText;
    QString bodyHtml;
    QString caption;
    QStringList imageUrls;
    QString fileName;
    QString fileSizeText;
    QString fileIcon;
    QString fileUrl;
    bool fileOpenable = false;
    QList<ReactionGroup> reactions;

    bool operator==(const TopicItem &) const = default;
    QVariantList reactionsVariant() const;
    int quoteValue() const { return int(quote); }
    int bodyKindValue() const { return int(bodyKind); }

    // `answered`: the comment this one answers when it is in the thread; `answersMissing` when it
    // names one that is not.
    static TopicItem describe(const Message &m, const QString &userId, const QString &postAuthorId,
                              const std::optional<Message> &answered, bool highlighted);
};

} // namespace kv

Q_DECLARE_METATYPE(kv::TopicItem)
