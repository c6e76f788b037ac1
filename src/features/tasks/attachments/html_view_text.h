#pragma once

#include <QByteArray>
#include <QSet>
#include <QString>
#include <QUrl>

namespace kv::tasks {

// An HTML attachment made ready for the in-app viewer, which shows Qt's rich-text subset (no script
// runs): nothing is loaded while it is read, every picture becomes a link to its address (a tap opens
// the picture), relative addresses of links and pictures resolve against the attachment's own URL, and
// background pictures are dropped.
//
// Safe on a worker thread: the rich-text document it reads the page with is made, read and destroyed
// inside the call, and the result holds only values.
struct HtmlViewText
{
    QString html;
    QSet<QString> imageLinks;
    // Set instead of the text when the body is not a text document (e.g. a binary file named .html).
    QString error;
};
HtmlViewText htmlViewText(const QString &html, const QUrl &base);

// A fetched body as the viewer shows it: decoded as UTF-8, then as htmlViewText. A body holding a NUL
// byte is no text document and gives `error` instead.
HtmlViewText htmlViewBody(const QByteArray &body, const QUrl &base);

} // namespace kv::tasks
