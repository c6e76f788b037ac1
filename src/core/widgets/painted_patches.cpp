#include "painted_patches.h"

#include <QHash>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGNinePatchNode>
#include <QtMath>

#include <cstring>

namespace kv {

QImage paintedImage(QSize pixels, qreal dpr, const std::function<void(QPainter &)> &paint)
{
    QImage image(qCeil(pixels.width() * dpr), qCeil(pixels.height() * dpr), QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(dpr);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    paint(p);
    p.end();
    return image;
}

PictureKey::PictureKey(QStringView kind)
{
    m_key.reserve(kind.size() + 48);
    m_key.append(kind);
}

PictureKey &PictureKey::add(quint32 value)
{
    m_key.append(QChar(char16_t(value & 0xffff)));
    m_key.append(QChar(char16_t(value >> 16)));
    return *this;
}

PictureKey &PictureKey::add(qreal value)
{
    quint64 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return add(quint32(bits)).add(quint32(bits >> 32));
}

PictureKey &PictureKey::add(QStringView text)
{
    add(quint32(text.size()));
    m_key.append(text);
    return *this;
}

PictureKey &PictureKey::add(const QColor &color)
{
    return color.isValid() ? add(quint32(1)).add(quint32(color.rgba())) : add(quint32(0));
}

namespace {
QHash<QString, QImage> &sharedImages()
{
    static QHash<QString, QImage> images;
    return images;
}
} // namespace

void dropSharedPaintedImages()
{
    sharedImages().clear();
}

QImage sharedPaintedImage(const QString &key, QSize pixels, qreal dpr, const std::function<void(QPainter &)> &paint)
{
    QHash<QString, QImage> &images = sharedImages();
    const QString fullKey = PictureKey(key).add(dpr).key();
    auto it = images.constFind(fullKey);
    if (it != images.cend())
        return *it;
    if (images.size() > 1024) // texts and counts vary without end: start again rather than grow
        images.clear();
    // An image that was painted keeps its paint engine for the next painter, over a kilobyte, often
    // more than its pixels: the cache keeps a copy of the pixels alone.
    return *images.insert(fullKey, paintedImage(pixels, dpr, paint).copy());
}

void setImageTexture(QQuickWindow *window, QSGImageNode *node, const QImage &image)
{
    // Ours to delete, whether or not setTexture() deletes the texture it replaces.
    QSGTexture *previous = node->texture();
    node->setOwnsTexture(false);
    node->setTexture(window->createTextureFromImage(image));
    node->setOwnsTexture(true);
    delete previous;
}

namespace {

// Shows `patch` on `node`, made by patchNode() for a patch of the same kind.
void showPatch(QSGNode *node, QQuickWindow *window, const PaintedPatch &patch, qreal dpr)
{
    if (patch.inset > 0) {
        auto *nine = static_cast<QSGNinePatchNode *>(node);
        nine->setTexture(window->createTextureFromImage(patch.image)); // the node owns it
        nine->setBounds(patch.rect);
        nine->setDevicePixelRatio(dpr);
        nine->setPadding(patch.inset, patch.inset, patch.inset, patch.inset + patch.insetBelow);
        nine->update();
        return;
    }
    auto *image = static_cast<QSGImageNode *>(node);
    setImageTexture(window, image, patch.image);
    image->setRect(patch.rect);
}

QSGNode *patchNode(QQuickWindow *window, const PaintedPatch &patch, qreal dpr)
{
    QSGNode *node = nullptr;
    if (patch.inset > 0) {
        node = window->createNinePatchNode();
    } else {
        QSGImageNode *image = window->createImageNode();
        image->setFiltering(QSGTexture::Linear);
        node = image;
    }
    showPatch(node, window, patch, dpr);
    return node;
}

// Whether `node` is of the kind that shows `patch`.
bool showsKind(QSGNode *node, const PaintedPatch &patch)
{
    return patch.inset > 0 ? dynamic_cast<QSGNinePatchNode *>(node) != nullptr
                           : dynamic_cast<QSGImageNode *>(node) != nullptr;
}

} // namespace

void PaintedPatchNodes::sync(QQuickWindow *window, const std::vector<PaintedPatch> &patches)
{
    const qreal dpr = window->effectiveDevicePixelRatio();
    QSGNode *child = firstChild();
    for (size_t i = 0; i < patches.size(); ++i) {
        const PaintedPatch &patch = patches[i];
        const Shown shown{patch.image.cacheKey(), patch.rect, patch.inset, patch.insetBelow};
        if (!child) {
            appendChildNode(patchNode(window, patch, dpr));
            m_shown.push_back(shown);
            continue;
        }
        QSGNode *next = child->nextSibling();
        Shown &was = m_shown[i];
        if (was == shown) {
            child = next;
            continue;
        }
        if (showsKind(child, patch)) {
            showPatch(child, window, patch, dpr);
        } else {
            insertChildNodeBefore(patchNode(window, patch, dpr), child);
            removeChildNode(child);
            delete child;
        }
        was = shown;
        child = next;
    }
    while (child) {
        QSGNode *next = child->nextSibling();
        removeChildNode(child);
        delete child;
        child = next;
    }
    m_shown.resize(patches.size());
}

} // namespace kv
