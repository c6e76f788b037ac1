/*
 * Gives QML the rich text of a message and handles taps on its links. A plain text is cut, split
 * into text, links and mentions, rendered and kept in m_cache; an "html" body is cut, filtered and
 * recoloured anew on each call.
 */
#include "chat_text.h"

#include "features/chat/bubbles/chat_palette.h"
#include "features/chat/bubbles/html_sanitizer.h"
#include "features/chat/bubbles/linkable_text.h"
#include "utils/text/formatters.h"
#include "utils/text/message_size.h"
#include "widgets/widgets_kit.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QJSEngine>
#include <QUrl>

namespace kv {

namespace {
constexpr qsizetype kCacheLimit = 4000;
}

ChatText *ChatText::instance()
{
    static ChatText *text = new ChatText(QCoreApplication::instance());
    return text;
}

ChatText *ChatText::create(QQmlEngine *, QJSEngine *)
{
    ChatText *t = instance();
    // QML must not delete an object that C++ callers also reach through instance().
    QJSEngine::setObjectOwnership(t, QJSEngine::CppOwnership);
    return t;
}

QString ChatText::linkColor(bool dark) const
{
    return QColor::fromRgba(dark ? chat_palette::kLinkDark : chat_palette::kLinkLight).name();
}

QString ChatText::messageHtml(const QString &wholeContent, bool dark, qreal fontSize)
{
    const QString content = cutForDrawing(wholeContent);
    // "|" ends the numbers, so a content starting with digits can't be read as part of the size:
    // dark at 14 gives "114|" and the text.
    const QString key = QString::number(int(dark)) + QString::number(fontSize) + QLatin1Char('|') + content;
    const auto hit = m_cache.constFind(key);
    if (hit != m_cache.cend())
        return *hit;
    const QString color = linkColor(dark);
    const QString html = linkableHtml(
        parseLinkable(content),
        [fontSize](const QString &plain) { return WidgetsKit::instance()->emojiStyledText(plain, fontSize); },
        color, color);
    // Tested before the insert, so the cache peaks at 4001 entries and the next new text empties
    // it whole.
    if (m_cache.size() > kCacheLimit)
        m_cache.clear();
    m_cache.insert(key, html);
    return html;
}

QString ChatText::htmlBody(const QString &html, const QColor &linkColor)
{
    // The colour rule goes on last because the filter drops style elements with their content.
    return withLinkColor(sanitizeMessageHtml(cutHtmlForDrawing(html)), linkColor);
}

QString ChatText::preview(const QString &content, const QString &contentType) const
{
    return Formatters::messagePreview(content, contentType);
}

QString ChatText::mentionName(const QString &link) const
{
    return mentionNameOf(link);
}

bool ChatText::openLink(const QString &link) const
{
    if (!isOpenableLink(link))
        return false;
    return QDesktopServices::openUrl(QUrl(link));
}

} // namespace kv
