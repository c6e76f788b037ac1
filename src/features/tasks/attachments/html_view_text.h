#pragma once

#include <QByteArray>
#include <QFont>
#include <QSet>
#include <QString>
#include <QUrl>

#include <memory>

class QTextDocument;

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

// The viewer's text as a document laid out in full at `width` with `font` as its default, margins
// none, loading nothing from anywhere: made on a worker so that the window only draws it. The
// document has no parent and no thread (it may be deleted on any thread, and the thread that will
// draw it pulls it in with moveToThread); no timer of it runs.
std::shared_ptr<QTextDocument> htmlViewDocument(const QString &html, const QFont &font, qreal width);

} // namespace kv::tasks
