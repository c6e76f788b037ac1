#pragma once

#include <QObject>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace kv {

// What the channel and topic post cards ask of C++ (the `PostCards` singleton): the post's HTML as
// shown, its pictures and grid, the header's name, the thread preview, and the links it opens.
class PostCardsKit : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(PostCards)
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE QString html(const QString &content) const;
    Q_INVOKABLE QString senderName(const QVariant &message) const;
    Q_INVOKABLE QString timeText(const QVariant &message) const;
    // A comment of the thread preview as one run of rich text: the bold name, two spaces, the text
    // (escaped), or "Bình luận đã thu hồi" in italics when recalled.
    Q_INVOKABLE QString commentRun(const QVariant &comment) const;
    // {url, fileName, fileSize, sizeText, caption, hasSize, aspect}; {} without a file.
    Q_INVOKABLE QVariantMap file(const QVariant &message) const;
    // The urls of the grid's cells (at most four), the whole count and the first file's caption.
    Q_INVOKABLE QStringList gridUrls(const QVariant &message) const;
    Q_INVOKABLE int gridCount(const QVariant &message) const;
    Q_INVOKABLE QString gridCaption(const QVariant &message) const;
    Q_INVOKABLE double gridAspect(int shown) const;
    Q_INVOKABLE QVariantList gridCells(int shown, double width, double height) const; // QRectF each
    Q_INVOKABLE double mediaMaxHeight(bool wideLayout, double windowHeight) const;
    Q_INVOKABLE int decodeWidth(double windowWidth, double fraction, double devicePixelRatio) const;
    // {moreText, comments: [Message], countText, commentText, count} of the post's loaded replies in
    // `messages` (a kv::MessagesNotifier).
    Q_INVOKABLE QVariantMap thread(QObject *messages, const QString &postId) const;
    // Opens an http or https link (a post's link or file) outside the program; anything else is ignored.
    Q_INVOKABLE bool openExternally(const QString &url) const;
};

} // namespace kv
