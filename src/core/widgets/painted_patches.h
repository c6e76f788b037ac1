#pragma once

#include <QColor>
#include <QImage>
#include <QRectF>
#include <QSGTransformNode>
#include <QString>

#include <functional>
#include <vector>

class QPainter;
class QQuickWindow;
class QSGImageNode;

namespace kv {

// A patch of an item that draws itself: an image painted at the device pixel ratio, shown over `rect`;
// with `inset` > 0 a nine-patch of it, its corners and borders `inset` px wide kept (the lower border
// `insetBelow` px more: a shadow under the shape) and its middle stretched, so that one small image
// draws a box of any size.
struct PaintedPatch
{
    QRectF rect;
    QImage image;
    qreal inset = 0;
    qreal insetBelow = 0;
};

// An image of `pixels` logical pixels at `dpr`, transparent, painted by `paint` with antialiasing.
QImage paintedImage(QSize pixels, qreal dpr, const std::function<void(QPainter &)> &paint);

// Gives `node` a texture of `image`, deleting the texture it had.
void setImageTexture(QQuickWindow *window, QSGImageNode *node, const QImage &image);

// The key of a shared picture, made quickly: numbers go in as their bits (a key is compared, never
// read) and texts with their length, so that no two different pictures can share a key.
class PictureKey
{
public:
    explicit PictureKey(QStringView kind);
    PictureKey &add(qreal value);
    PictureKey &add(quint32 value);
    PictureKey &add(QStringView text);
    PictureKey &add(const QString &text) { return add(QStringView(text)); }
    // A colour, or none (invalid).
    PictureKey &add(const QColor &color);
    const QString &key() const { return m_key; }

private:
    QString m_key;
};

// The image that `key` names, `pixels` logical pixels at `dpr`, painted by `paint` the first time and
// shared from then on by every item that draws the same thing (on the interface thread). The key says
// everything the picture depends on, colours and sizes included.
QImage sharedPaintedImage(const QString &key, QSize pixels, qreal dpr, const std::function<void(QPainter &)> &paint);
// Forgets the shared images (the items still showing one keep theirs): the pages left behind drew
// many that the page shown may never draw again.
void dropSharedPaintedImages();

// The patches' nodes of an item, kept from one drawing to the next, one per patch, in order, each
// drawing its own texture: sync() leaves a node whose patch is the same picture at the same place as
// it is, gives one of the same kind its new picture, and makes the others anew. Removing a node and
// adding another costs the software renderer more than a node that changes. A transform node holds
// them: the software renderer knows where such a node lies, so the nodes added to it later are placed
// with it (under a plain node it has drawn, it would place them at the window's origin).
class PaintedPatchNodes : public QSGTransformNode
{
public:
    void sync(QQuickWindow *window, const std::vector<PaintedPatch> &patches);

private:
    struct Shown
    {
        qint64 image = 0;
        QRectF rect;
        qreal inset = 0;
        qreal insetBelow = 0;
        friend bool operator==(const Shown &, const Shown &) = default;
    };
    std::vector<Shown> m_shown;
};

} // namespace kv
