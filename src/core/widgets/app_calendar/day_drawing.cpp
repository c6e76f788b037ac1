#include "app_calendar/day_drawing.h"

#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRenderNode>
#include <QSGRendererInterface>

#include <algorithm>
#include <utility>

namespace kv {

namespace {

// Rows of a translucent fill's band: the raster engine hands a fill of 96 rows or more that is not
// opaque to Qt's pool threads in pieces and waits for them, which costs more than the fill. The day
// lies on whole pixels, so the bands meet without a seam.
constexpr qreal kTranslucentBand = 64;

// Paints a day with the software renderer's own painter, where the renderer asks: within the part of
// the window that changed (else a translucent picture would be blended again over what is already
// there), moved and faded as the day is.
class DayRenderNode : public QSGRenderNode
{
public:
    explicit DayRenderNode(QQuickWindow *window) : m_window(window) {}

    void show(DayDrawing drawing)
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
        // The region is in the window's coordinates: set before the day's transform.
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
    DayDrawing m_drawing;
};

QSGNode *syncImageNode(QQuickWindow *window, QSGNode *old, const DayDrawing &drawing)
{
    if (drawing.size.toSize().isEmpty()) { // not laid out yet: nothing to paint an image of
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

} // namespace

void DayDrawing::paint(QPainter &p) const
{
    const qreal w = size.width();
    const qreal h = size.height();
    if (fill.isValid() && fill.alpha() > 0) {
        const qreal rows = fill.alpha() < 255 ? kTranslucentBand : h;
        for (qreal top = 0; top < h; top += rows)
            p.fillRect(QRectF(0, top, w, std::min(rows, h - top)), fill);
    }
    if (line.isValid() && line.alpha() > 0) {
        p.fillRect(QRectF(0, 0, w, 1), line);
        p.fillRect(QRectF(0, 1, 1, h - 1), line);
    }
    for (const PaintedPatch &patch : patches)
        p.drawImage(patch.rect, patch.image);
}

QSGNode *syncDayNode(QQuickWindow *window, QSGNode *old, DayDrawing drawing)
{
    if (window->rendererInterface()->graphicsApi() != QSGRendererInterface::Software)
        return syncImageNode(window, old, drawing);
    auto *node = static_cast<DayRenderNode *>(old);
    if (!node)
        node = new DayRenderNode(window);
    node->show(std::move(drawing));
    return node;
}

} // namespace kv
