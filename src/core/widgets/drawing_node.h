#pragma once

#include "widgets/painted_patches.h"

#include <QPainter>
#include <QQuickWindow>
#include <QRegion>
#include <QSGImageNode>
#include <QSGRenderNode>
#include <QSGRendererInterface>

#include <utility>

namespace kv {

// A drawing (a value with a `size` and a `paint(QPainter &) const`) shown as one scene-graph node.
//
// Under the software renderer the node paints the drawing with the renderer's own painter, within the
// part of the window that changed (else a translucent drawing would be blended again over what is
// already there), moved and faded as the item is. Nothing is kept but the drawing: no image of its
// size. Under a graphics card's renderer the node is an image of the drawing.
template<typename Drawing>
class DrawingRenderNode : public QSGRenderNode
{
public:
    explicit DrawingRenderNode(QQuickWindow *window) : m_window(window) {}

    void show(Drawing drawing)
    {
        m_drawing = std::move(drawing);
        markDirty(QSGNode::DirtyMaterial);
    }

    void render(const RenderState *state) override
    {
        auto *p = static_cast<QPainter *>(
            m_window->rendererInterface()->getResource(m_window, QSGRendererInterface::PainterResource));
        if (!p)
            return;
        // The region is in the window's coordinates: set before the item's transform.
        if (const QRegion *changed = state->clipRegion(); changed && !changed->isEmpty())
            p->setClipRegion(*changed, Qt::ReplaceClip);
        p->setTransform(matrix()->toTransform());
        p->setOpacity(inheritedOpacity());
        m_drawing.paint(*p);
    }

    StateFlags changedStates() const override { return {}; }
    RenderingFlags flags() const override { return BoundedRectRendering; }
    QRectF rect() const override { return QRectF(QPointF(0, 0), m_drawing.size); }

private:
    QQuickWindow *m_window;
    Drawing m_drawing;
};

// The one node that shows `drawing`, made anew or `old` given the new drawing; null while the drawing
// has no size under a graphics card's renderer (there is nothing to make an image of).
template<typename Drawing>
QSGNode *syncDrawingNode(QQuickWindow *window, QSGNode *old, Drawing drawing)
{
    if (window->rendererInterface()->graphicsApi() == QSGRendererInterface::Software) {
        auto *node = static_cast<DrawingRenderNode<Drawing> *>(old);
        if (!node)
            node = new DrawingRenderNode<Drawing>(window);
        node->show(std::move(drawing));
        return node;
    }
    if (drawing.size.toSize().isEmpty()) {
        delete old;
        return nullptr;
    }
    auto *node = static_cast<QSGImageNode *>(old);
    if (!node) {
        node = window->createImageNode();
        node->setFiltering(QSGTexture::Linear);
    }
    const QImage image = paintedImage(drawing.size.toSize(), window->effectiveDevicePixelRatio(),
                                      [&](QPainter &p) { drawing.paint(p); });
    setImageTexture(window, node, image);
    node->setRect(QRectF(QPointF(0, 0), drawing.size));
    return node;
}

} // namespace kv
