#include "painted_pieces.h"

#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGNinePatchNode>

namespace kv {

void appendPaintedPieces(QSGNode *root, QQuickWindow *window, const std::vector<PaintedPiece> &pieces)
{
    const qreal dpr = window->effectiveDevicePixelRatio();
    for (const PaintedPiece &piece : pieces) {
        QSGTexture *texture = window->createTextureFromImage(piece.image);
        if (piece.inset > 0) {
            QSGNinePatchNode *node = window->createNinePatchNode();
            node->setTexture(texture); // the node owns it
            node->setBounds(piece.rect);
            node->setDevicePixelRatio(dpr);
            node->setPadding(piece.inset, piece.inset, piece.inset, piece.inset);
            node->update();
            root->appendChildNode(node);
        } else {
            QSGImageNode *node = window->createImageNode();
            node->setTexture(texture);
            node->setOwnsTexture(true);
            node->setRect(piece.rect);
            node->setFiltering(QSGTexture::Linear);
            root->appendChildNode(node);
        }
    }
}

} // namespace kv
