/*
 * Gives the post card views plain values worked out from messages they hold as QVariants. Each
 * method unpacks its argument anew and keeps no state, handing layout, HTML and thread rules to
 * the post_cards helpers and formatting to Formatters. Missing files or an unsuitable messages
 * object give empty results rather than errors.
 */
#include "features/chat/post_card/post_cards_kit.h"

#include "features/chat/models/message.h"
#include "features/chat/post_card/post_html.h"
#include "features/chat/post_card/post_layout.h"
#include "features/chat/providers/messages_notifier.h"
#include "utils/text/formatters.h"
#include "utils/text/message_size.h"

#include <QDesktopServices>
#include <QRectF>

namespace kv {

QString PostCardsKit::html(const QString &content) const
{
    return post_cards::postHtml(cutHtmlForDrawing(content)); // drawn cut past 256 KiB, as bubbles are
}

QString PostCardsKit::senderName(const QVariant &message) const
{
    // value<Message>() gives a default-constructed Message when the variant holds none, so the
    // helper is still called with a valid object.
    return post_cards::senderName(message.value<Message>());
}

QString PostCardsKit::timeText(const QVariant &message) const
{
    return Formatters::messageTimestamp(message.value<Message>().createdAt());
}

QString PostCardsKit::commentRun(const QVariant &comment) const
{
    const Message m = comment.value<Message>();
    // The result is rich text, so the name is escaped before it goes between the tags; a "<" in it
    // would otherwise be read as markup.
    const QString name = QStringLiteral("<b>") + m.sender().displayName().toHtmlEscaped() + QStringLiteral("</b>&nbsp;&nbsp;");
    if (m.recalled())
        return name + QStringLiteral("<i>Bình luận đã thu hồi</i>");
    // Escaping has to come before the line breaks are replaced, or the inserted <br> tags would be
    // escaped as well and appear as text.
    return name + m.content().toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
}

QVariantMap PostCardsKit::file(const QVariant &message) const
{
    const std::optional<FileMetadata> f = message.value<Message>().file();
    if (!f)
        return {};
    const qint64 w = f->width().value_or(0);
    const qint64 h = f->height().value_or(0);
    // An absent width or height became 0 above, so this test also guards the division below. A
    // 1600 by 900 image gives an aspect of about 1.78; without a full size the aspect is 0 and
    // hasSize tells the view to ignore it.
    const bool hasSize = w >= 1 && h >= 1;
    return {{QStringLiteral("url"), f->url()},
            {QStringLiteral("fileName"), f->fileName()},
            {QStringLiteral("fileSize"), f->fileSize()},
            {QStringLiteral("sizeText"), Formatters::fileSize(f->fileSize())},
            {QStringLiteral("caption"), f->caption().value_or(QString())},
            {QStringLiteral("hasSize"), hasSize},
            {QStringLiteral("aspect"), hasSize ? double(w) / double(h) : 0.0}};
}

QStringList PostCardsKit::gridUrls(const QVariant &message) const
{
    QStringList urls;
    const auto files = message.value<Message>().files();
    if (!files)
        return urls;
    // gridShown() decides how many files get a cell, and its answer must not exceed the count
    // passed in, because at() needs a valid index.
    for (int i = 0; i < post_cards::gridShown(int(files->size())); ++i)
        urls.append(files->at(i).url());
    return urls;
}

int PostCardsKit::gridCount(const QVariant &message) const
{
    const auto files = message.value<Message>().files();
    // Counts all the files, unlike gridUrls(), which stops at the number shown.
    return files ? int(files->size()) : 0;
}

QString PostCardsKit::gridCaption(const QVariant &message) const
{
    const auto files = message.value<Message>().files();
    // The first file's caption stands for the whole grid; captions on later files are not looked
    // at.
    return files && !files->isEmpty() ? files->first().caption().value_or(QString()) : QString();
}

double PostCardsKit::gridAspect(int shown) const
{
    return post_cards::gridAspect(shown);
}

QVariantList PostCardsKit::gridCells(int shown, double width, double height) const
{
    QVariantList out;
    for (const QRectF &r : post_cards::gridCells(shown, width, height))
        out.append(r);
    return out;
}

double PostCardsKit::mediaMaxHeight(bool wideLayout, double windowHeight) const
{
    return post_cards::mediaMaxHeight(wideLayout, windowHeight);
}

int PostCardsKit::decodeWidth(double windowWidth, double fraction, double devicePixelRatio) const
{
    return post_cards::decodeWidth(windowWidth, fraction, devicePixelRatio);
}

QVariantMap PostCardsKit::thread(QObject *messages, const QString &postId) const
{
    // The cast gives null for a null object or one of another type, and the thread is then built
    // from an empty comment list.
    auto *notifier = qobject_cast<MessagesNotifier *>(messages);
    const QList<Message> comments = notifier ? post_cards::commentsOf(notifier->messages(), postId) : QList<Message>();
    const post_cards::ThreadPreview p = post_cards::threadPreview(comments);
    QVariantList shown;
    for (const Message &m : p.shown)
        shown.append(QVariant::fromValue(m));
    // "comments" holds only the previewed ones, while "count" is the number of all comments found
    // for the post.
    return {{QStringLiteral("moreText"), p.moreText},
            {QStringLiteral("comments"), shown},
            {QStringLiteral("countText"), p.countText},
            {QStringLiteral("commentText"), p.commentText},
            {QStringLiteral("count"), int(comments.size())}};
}

bool PostCardsKit::openExternally(const QString &url) const
{
    const QUrl u(url, QUrl::StrictMode);
    const QString scheme = u.scheme().toLower();
    if (!u.isValid() || u.host().isEmpty() || (scheme != u"http" && scheme != u"https"))
        return false;
    return QDesktopServices::openUrl(u);
}

} // namespace kv
