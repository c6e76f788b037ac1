#include "bubble_shape.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>
#include <QSGRectangleNode>
#include <QSGTexture>

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

// Lengths in 1/64 px, so that a key compares exactly.
int fixed(qreal v)
{
    return int(std::lround(v * 64));
}

} // namespace

// What tells one corner picture from another.
struct BubbleCornerKey
{
    QRgb fill = 0;
    QRgb border = 0;
    int borderWidth = 0;
    int side = 0;
    int radius = 0;
    int corner = 0;
    int scale = 0;

    bool operator==(const BubbleCornerKey &o) const
    {
        return fill == o.fill && border == o.border && borderWidth == o.borderWidth && side == o.side
               && radius == o.radius && corner == o.corner && scale == o.scale;
    }

    friend size_t qHash(const BubbleCornerKey &k, size_t seed = 0)
    {
        return qHashMulti(seed, k.fill, k.border, k.borderWidth, k.side, k.radius, k.corner, k.scale);
    }
};

// The corner pictures of one window, shared by all its bubbles: a handful (two bubble colours, the
// shadow, the run's small corners, each of the four ways round). They belong to the window's scene
// graph and go with it.
class BubbleCornerTextures : public QObject
{
public:
    // On the GUI thread, when an item comes into the window.
    static BubbleCornerTextures *of(QQuickWindow *window)
    {
        if (QObject *found = window->findChild<QObject *>(QLatin1String(kName), Qt::FindDirectChildrenOnly))
            return static_cast<BubbleCornerTextures *>(found);
        return new BubbleCornerTextures(window);
    }

    ~BubbleCornerTextures() override { clear(); }

    // While the scene graph takes the items' nodes (the GUI thread waits).
    QSGTexture *texture(QQuickWindow *window, const BubbleCornerKey &key, qreal side, qreal radius,
                        qreal borderWidth)
    {
        if (QSGTexture *t = m_textures.value(key))
            return t;
        const qreal scale = key.scale / 64.0;
        const int pixels = std::max(1, int(std::ceil(side * scale)));
        QImage image(pixels, pixels, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter p(&image);
            p.setRenderHint(QPainter::Antialiasing);
            p.scale(pixels / side, pixels / side);
            // Drawn as the top-left corner, turned over into the others.
            const bool right = key.corner == BubbleShape::TopRight || key.corner == BubbleShape::BottomRight;
            const bool bottom = key.corner == BubbleShape::BottomRight || key.corner == BubbleShape::BottomLeft;
            p.translate(right ? side : 0, bottom ? side : 0);
            p.scale(right ? -1 : 1, bottom ? -1 : 1);
            // A shape larger than the corner, so only its one rounded corner falls inside it.
            QRectF shape(0, 0, side * 3, side * 3);
            const QColor border = QColor::fromRgba(key.border);
            if (borderWidth > 0 && border.alpha() > 0) {
                const qreal half = borderWidth / 2;
                shape.adjust(half, half, -half, -half);
                radius = std::max<qreal>(0, radius - half);
                p.setPen(QPen(border, borderWidth));
            } else {
                p.setPen(Qt::NoPen);
            }
            const QColor fill = QColor::fromRgba(key.fill);
            p.setBrush(fill.alpha() > 0 ? QBrush(fill) : QBrush(Qt::NoBrush));
            p.drawRoundedRect(shape, radius, radius);
        }
        QSGTexture *t = window->createTextureFromImage(image);
        m_textures.insert(key, t);
        return t;
    }

private:
    static constexpr const char *kName = "bubbleCornerTextures";

    explicit BubbleCornerTextures(QQuickWindow *window) : QObject(window)
    {
        setObjectName(QLatin1String(kName));
        connect(window, &QQuickWindow::sceneGraphInvalidated, this, &BubbleCornerTextures::clear,
                Qt::DirectConnection);
    }

    void clear()
    {
        qDeleteAll(m_textures);
        m_textures.clear();
    }

    QHash<BubbleCornerKey, QSGTexture *> m_textures;
};

namespace {

struct Shape
{
    QRectF rect;
    qreal radii[4] = {0, 0, 0, 0}; // top-left, top-right, bottom-right, bottom-left
    QColor fill;
    QColor border = Qt::transparent;
    qreal borderWidth = 0;
    // Only the part below the top corners: what shows of a shadow under an opaque fill.
    bool bottomOnly = false;
};

class ShapeBuilder
{
public:
    ShapeBuilder(QQuickWindow *window, BubbleCornerTextures *corners, QSGNode *root)
        : m_window(window), m_corners(corners), m_root(root), m_scale(window->effectiveDevicePixelRatio())
    {
    }

    // A rounded rectangle as a rectangle item draws it (the radius at most half the shorter side, the
    // border inside), as its four corner pictures and the rectangles between them.
    void add(const Shape &s)
    {
        const qreal x = s.rect.x(), y = s.rect.y(), w = s.rect.width(), h = s.rect.height();
        if (w <= 0 || h <= 0)
            return;
        const qreal b = s.border.alpha() > 0 ? std::max<qreal>(0, s.borderWidth) : 0;
        if (s.fill.alpha() == 0 && b == 0)
            return;
        const qreal side = std::min({*std::max_element(std::begin(s.radii), std::end(s.radii)), w / 2, h / 2});
        if (side <= 0) {
            rect(QRectF(x + b, y + b, w - 2 * b, h - 2 * b), s.fill);
            frame(QRectF(x, y, w, h), b, s.border);
            return;
        }
        // The bands between the corners: top, middle (full width), bottom, each with its border lines.
        // An opaque fill reaches a pixel under the corners beside it (where the corner is inside the
        // shape), so that a bubble at a fractional position shows no seam where a corner's soft edge meets
        // the band; a translucent one would show the overlap instead.
        const qreal o = s.fill.alpha() == 255 ? std::min<qreal>(1, side) : 0;
        const qreal inner = w - 2 * side;
        if (!s.bottomOnly) {
            rect(QRectF(x + side - o, y + b, inner + 2 * o, side - b), s.fill);
            rect(QRectF(x + side, y, inner, b), s.border);
            rect(QRectF(x + b, y + side - o, w - 2 * b, h - 2 * side + 2 * o), s.fill);
            rect(QRectF(x, y + side, b, h - 2 * side), s.border);
            rect(QRectF(x + w - b, y + side, b, h - 2 * side), s.border);
        }
        rect(QRectF(x + side - o, y + h - side, inner + 2 * o, side - b), s.fill);
        rect(QRectF(x + side, y + h - b, inner, b), s.border);
        // The corners over them.
        const QPointF corners[4] = {{x, y}, {x + w - side, y}, {x + w - side, y + h - side}, {x, y + h - side}};
        const int flags[4] = {BubbleShape::TopLeft, BubbleShape::TopRight, BubbleShape::BottomRight,
                              BubbleShape::BottomLeft};
        for (int i = s.bottomOnly ? 2 : 0; i < 4; ++i)
            corner(QRectF(corners[i], QSizeF(side, side)), flags[i], std::min(s.radii[i], side), s, b);
    }

private:
    void rect(const QRectF &r, const QColor &color)
    {
        if (r.width() <= 0 || r.height() <= 0 || color.alpha() == 0)
            return;
        QSGRectangleNode *node = m_window->createRectangleNode();
        node->setRect(r);
        node->setColor(color);
        m_root->appendChildNode(node);
    }

    void frame(const QRectF &r, qreal b, const QColor &color)
    {
        if (b <= 0)
            return;
        rect(QRectF(r.x(), r.y(), r.width(), b), color);
        rect(QRectF(r.x(), r.bottom() - b, r.width(), b), color);
        rect(QRectF(r.x(), r.y() + b, b, r.height() - 2 * b), color);
        rect(QRectF(r.right() - b, r.y() + b, b, r.height() - 2 * b), color);
    }

    void corner(const QRectF &at, int flag, qreal radius, const Shape &s, qreal b)
    {
        if (radius <= 0) {
            // A square corner: its fill and the two border lines through it.
            const bool right = flag == BubbleShape::TopRight || flag == BubbleShape::BottomRight;
            const bool bottom = flag == BubbleShape::BottomRight || flag == BubbleShape::BottomLeft;
            const QRectF inner = at.adjusted(right ? 0 : b, bottom ? 0 : b, right ? -b : 0, bottom ? -b : 0);
            rect(inner, s.fill);
            rect(QRectF(at.x(), bottom ? at.bottom() - b : at.y(), at.width(), b), s.border);
            rect(QRectF(right ? at.right() - b : at.x(), bottom ? at.y() : at.y() + b, b, at.height() - b),
                 s.border);
            return;
        }
        BubbleCornerKey key;
        key.fill = s.fill.rgba();
        key.border = b > 0 ? s.border.rgba() : 0;
        key.borderWidth = fixed(b);
        key.side = fixed(at.width());
        key.radius = fixed(radius);
        key.corner = flag;
        key.scale = fixed(m_scale);
        QSGImageNode *node = m_window->createImageNode();
        node->setTexture(m_corners->texture(m_window, key, at.width(), radius, b));
        node->setOwnsTexture(false);
        node->setRect(at);
        node->setFiltering(QSGTexture::Linear);
        m_root->appendChildNode(node);
    }

    QQuickWindow *m_window;
    BubbleCornerTextures *m_corners;
    QSGNode *m_root;
    qreal m_scale;
};

} // namespace

BubbleShape::BubbleShape(QQuickItem *parent) : QQuickItem(parent)
{
    setFlag(ItemHasContents);
}

void BubbleShape::changed()
{
    m_stale = true;
    // An item made with its parent already in a window is told of no change of window.
    if (!m_corners && window())
        m_corners = BubbleCornerTextures::of(window());
    update();
}

void BubbleShape::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickItem::geometryChange(newGeometry, oldGeometry);
    if (newGeometry.size() != oldGeometry.size())
        changed();
}

void BubbleShape::itemChange(ItemChange change, const ItemChangeData &value)
{
    if (change == ItemSceneChange) {
        m_corners = value.window ? BubbleCornerTextures::of(value.window) : nullptr;
        m_stale = true;
    }
    QQuickItem::itemChange(change, value);
}

QSGNode *BubbleShape::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    if (old && !m_stale)
        return old;
    m_stale = false;
    // A new subtree each time: the software renderer places nodes added under a plain node that it
    // has already drawn as if they had no parent (at the window's origin).
    delete old;
    QQuickWindow *w = window();
    if (!w || !m_corners)
        return nullptr;
    const qreal width = this->width();
    const qreal height = this->height() - m_shadowOffset;
    if (width <= 0 || height <= 0)
        return nullptr;
    auto *root = new QSGNode;
    ShapeBuilder builder(w, m_corners, root);
    const QRectF box(0, 0, width, height);
    if (m_shadowOffset > 0 && m_shadowColor.alpha() > 0) {
        Shape shadow;
        shadow.rect = box.translated(0, m_shadowOffset);
        std::fill(std::begin(shadow.radii), std::end(shadow.radii), m_radius);
        shadow.fill = m_shadowColor;
        // Under an opaque fill only the shadow's lower edge shows.
        shadow.bottomOnly = m_color.alpha() == 255;
        builder.add(shadow);
    }
    Shape fill;
    fill.rect = box;
    const int flags[4] = {TopLeft, TopRight, BottomRight, BottomLeft};
    for (int i = 0; i < 4; ++i)
        fill.radii[i] = (m_runCorners & flags[i]) ? std::min(m_runRadius, m_radius) : m_radius;
    fill.fill = m_color;
    fill.border = m_borderColor;
    fill.borderWidth = m_borderWidth;
    builder.add(fill);
    if (!m_bar.isEmpty()) {
        Shape bar;
        bar.rect = m_bar;
        std::fill(std::begin(bar.radii), std::end(bar.radii), std::min(m_bar.width(), m_bar.height()) / 2);
        bar.fill = m_barColor;
        builder.add(bar);
    }
    if (root->childCount() == 0) {
        delete root;
        return nullptr;
    }
    return root;
}

} // namespace kv
