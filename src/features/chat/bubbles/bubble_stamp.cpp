/*
 * Draws a short text with an optional mark before it as one picture, shown through a single image
 * node. A changed property goes through changed(), which sets the implicit size at once and asks
 * for a polish. updatePolish then fetches or paints the shared picture, and updatePaintNode
 * uploads it as a texture. m_imageStale links the stages: it is raised on a change and lowered
 * only once the texture is made.
 */
#include "bubble_stamp.h"

#include "widgets/painted_patches.h"
#include "widgets/widgets_kit.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QQuickWindow>
#include <QSGImageNode>

#include <cmath>

namespace kv {

using namespace Qt::Literals::StringLiterals;

namespace {

// Between the mark and the time.
constexpr qreal kGap = 3;

} // namespace

BubbleStamp::BubbleStamp(QQuickItem *parent) : QQuickItem(parent)
{
    // Without this flag the scene graph would not call updatePaintNode.
    setFlag(ItemHasContents);
    changed();
}

// As an icon draws it: the icon font at the icon's size, or a bold plain glyph a quarter smaller.
QFont BubbleStamp::markFont() const
{
    const WidgetsKit *kit = WidgetsKit::instance();
    QFont f(m_font);
    if (kit->iconFontAvailable()) {
        f.setFamilies({kit->iconFontFamily()});
        // A pixel size must be above zero, hence the floor of 1, also for tiny marks.
        f.setPixelSize(std::max(1, int(std::round(m_markSize))));
        f.setWeight(QFont::Normal);
    } else {
        f.setPixelSize(std::max(1, int(std::round(m_markSize * 0.75))));
        f.setWeight(QFont::Bold);
    }
    return f;
}

void BubbleStamp::changed()
{
    const QFontMetricsF metrics(m_font);
    const qreal textWidth = metrics.horizontalAdvance(m_text);
    const qreal textHeight = std::ceil(metrics.ascent() + metrics.descent());
    const bool marked = !m_mark.isEmpty();
    // A text 28.3 wide with a 12 px mark gives 29 + 3 + 12 = 44. updatePolish takes the picture's
    // size from here, so this must be set before it runs.
    setImplicitSize(std::ceil(textWidth) + (marked ? kGap + m_markSize : 0), std::max(textHeight, marked ? m_markSize : 0));
    m_imageStale = true;
    polish();
}

void BubbleStamp::itemChange(ItemChange change, const ItemChangeData &value)
{
    QQuickItem::itemChange(change, value);
    if (change == ItemSceneChange || change == ItemDevicePixelRatioHasChanged) {
        // A new window or pixel ratio needs a picture of the right density and a texture of that
        // window.
        m_imageStale = true;
        polish();
    }
}

void BubbleStamp::updatePolish()
{
    if (!m_imageStale)
        return;
    update();
    const QSize size{int(implicitWidth()), int(implicitHeight())};
    if (size.isEmpty() || m_color.alpha() == 0) {
        // The null picture tells updatePaintNode to drop the node.
        m_image = QImage();
        return;
    }
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    // Holds what the picture is made from; its size follows from the same values. The pixel ratio
    // is passed separately.
    const QString key = u"stamp:%1|%2|%3|%4|%5"_s.arg(m_text, m_mark).arg(m_markSize).arg(m_color.name(QColor::HexArgb), m_font.key());
    m_image = sharedPaintedImage(key, size, dpr, [&](QPainter &p) {
        p.setPen(m_color);
        if (!m_mark.isEmpty()) {
            p.setFont(markFont());
            p.drawText(QRectF(0, (size.height() - m_markSize) / 2, m_markSize, m_markSize), Qt::AlignCenter,
                       WidgetsKit::instance()->icon(m_mark));
        }
        p.setFont(m_font);
        const QFontMetricsF metrics(m_font);
        // Aligned to the right edge: in a width of 44, a text 28.3 wide starts at 15.7. The y
        // value is the baseline, not the top.
        p.drawText(QPointF(size.width() - metrics.horizontalAdvance(m_text), metrics.ascent()), m_text);
    });
}

QSGNode *BubbleStamp::updatePaintNode(QSGNode *old, UpdatePaintNodeData *)
{
    auto *node = static_cast<QSGImageNode *>(old);
    if (m_image.isNull() || !window()) {
        delete node;
        return nullptr;
    }
    if (!node) {
        node = window()->createImageNode();
        node->setOwnsTexture(true);
        // A fresh node has no texture, so one is uploaded even if the picture itself has not
        // changed.
        m_imageStale = true;
    }
    if (m_imageStale) {
        m_imageStale = false;
        node->setTexture(window()->createTextureFromImage(m_image));
    }
    // Back from device pixels to item units: 88 pixels at a ratio of 2 are 44 wide.
    node->setRect(QRectF(0, 0, m_image.width() / m_image.devicePixelRatio(), m_image.height() / m_image.devicePixelRatio()));
    return node;
}

} // namespace kv
