#pragma once

#include <QSet>
#include <QString>
#include <QTextDocumentFragment>
#include <QUrl>

namespace kv::tasks {

// An HTML attachment made ready for the in-app viewer, which shows Qt's rich-text subset (no script
// runs): nothing is loaded while it is read, every picture becomes a link to its address (a tap opens
// the picture), relative addresses of links and pictures resolve against the attachment's own URL, and
// background pictures are dropped. The page is parsed once, here: the result is the formatted text
// itself, which the viewer copies into its field without parsing it again. Reentrant, so that a large
// page is prepared on a worker thread.
struct HtmlViewText
{
    QTextDocumentFragment content;
    QSet<QString> imageLinks;
};
HtmlViewText htmlViewText(const QString &html, const QUrl &base);

} // namespace kv::tasks
