#include "painted_patches.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGNinePatchNode>

namespace kv {

void appendPaintedPatches(QSGNode *root, QQuickWindow *window, const std::vector<PaintedPatch> &patches)
{
    const qreal dpr = window->effectiveDevicePixelRatio();
    for (const PaintedPatch &patch : patches) {
        QSGTexture *texture = window->createTextureFromImage(patch.image);
        if (patch.inset > 0) {
            QSGNinePatchNode *node = window->createNinePatchNode();
            node->setTexture(texture); // the node owns it
            node->setBounds(patch.rect);
            node->setDevicePixelRatio(dpr);
            node->setPadding(patch.inset, patch.inset, patch.inset, patch.inset);
            node->update();
            root->appendChildNode(node);
        } else {
            QSGImageNode *node = window->createImageNode();
            node->setTexture(texture);
            node->setOwnsTexture(true);
            node->setRect(patch.rect);
            node->setFiltering(QSGTexture::Linear);
            root->appendChildNode(node);
        }
    }
}

} // namespace kv
