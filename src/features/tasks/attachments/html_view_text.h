#pragma once

#include <QSet>
#include <QString>
#include <QUrl>

namespace kv::tasks {

// An HTML attachment made ready for the in-app viewer, which shows Qt's rich-text subset (no script
// runs): nothing is loaded while it is read, every picture becomes a link to its address (a tap opens
// the picture), relative addresses of links and pictures resolve against the attachment's own URL, and
// background pictures are dropped.
struct HtmlViewText
{
    QString html;
    QSet<QString> imageLinks;
};
HtmlViewText htmlViewText(const QString &html, const QUrl &base);

} // namespace kv::tasks
