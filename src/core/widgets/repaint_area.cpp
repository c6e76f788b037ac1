#include "repaint_area.h"

#include <QQuickWindow>
#include <QSGRectangleNode>
#include <QSGRendererInterface>

#include <utility>

namespace kv {

RepaintArea::RepaintArea(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents, true);
}

void RepaintArea::repaint()
{
    m_repaint = true;
    update();
}

QSGNode *RepaintArea::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    QQuickWindow *w = window();
    if (!w || width() <= 0 || height() <= 0 || w->rendererInterface()->graphicsApi() != QSGRendererInterface::Software) {
        delete old;
        return nullptr;
    }
    auto *node = static_cast<QSGRectangleNode *>(old);
    if (!node) {
        node = w->createRectangleNode();
        node->setColor(Qt::transparent);
    }
    node->setRect(boundingRect());
    if (std::exchange(m_repaint, false))
        node->markDirty(QSGNode::DirtyMaterial);
    return node;
}

} // namespace kv
