#pragma once

#include <QObject>
#include <QSizeF>
#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

namespace kv {

class Message;

// What the picture and video bodies of a bubble ask of C++ (the `MediaBubbles` singleton): their sizes,
// the pictures of a grid, and the taps that open the media window on the tapped item.
class MediaBubblesKit : public QObject
{
    Q_OBJECT
    QML_NAMED_ELEMENT(MediaBubbles)
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE double maxWidth(double windowWidth, bool grid) const;
    Q_INVOKABLE int decodeWidth(double logicalWidth, double devicePixelRatio) const;
    // The address a bubble picture is loaded from: only http and https addresses with a host, else empty.
    Q_INVOKABLE QUrl imageUrl(const QString &url) const;
    // {url, fileName, fileSize, caption (trimmed), hasSize}; {} when the message has no file.
    Q_INVOKABLE QVariantMap file(const QVariant &message) const;
    // The box of the message's single picture `maxWidth` wide (height 0: the picture's own).
    Q_INVOKABLE QSizeF imageSize(const QVariant &message, double maxWidth) const;
    // The urls of the pictures a grid shows (at most five), the whole count, and the first caption.
    Q_INVOKABLE QStringList gridUrls(const QVariant &message) const;
    Q_INVOKABLE int gridCount(const QVariant &message) const;
    Q_INVOKABLE QString gridCaption(const QVariant &message) const;
    Q_INVOKABLE int gridOverflow(int count) const;
    Q_INVOKABLE QVariantList gridCells(int shown, double gridWidth) const; // QRectF each
    Q_INVOKABLE double gridHeight(int shown, double gridWidth) const;

    // Taps: open the media window on the message's picture, picture `index` of its grid, or its video.
    Q_INVOKABLE void openImage(const QVariant &message);
    Q_INVOKABLE void openGridImage(const QVariant &message, int index);
    Q_INVOKABLE void openVideo(const QVariant &message);

private:
    void open(const Message &m, const QString &itemId, int fileIndex, const QString &type);
};

} // namespace kv
