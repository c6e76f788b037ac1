/*
 * Paints one bar per day of a report, with day labels below, and tracks which bar the pointer is
 * over. Bars and labels are drawn into an image that paint reuses, so a hover change costs only
 * one translucent bar on top. The setters and the report's changed signal mark that image stale
 * and request a repaint; the next paint reads the colours again and redraws it. Hover events go
 * through indexAt to setHovered, and the tooltip and its position follow from that index.
 */
#include "features/duty/views/duty_bar_chart.h"

#include <QHash>
#include <QPainter>
#include <QQuickWindow>
#include <QPainterPath>

#include <cmath>

namespace kv {

namespace {

// The y axis runs to 1.2: a bar of height 1 fills 1/1.2 of the item, a stub 0.05.
constexpr qreal kAxisTop = 1.2;
constexpr qreal kStub = 0.05;

} // namespace

DutyBarChart::DutyBarChart(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAcceptHoverEvents(true);
    setAntialiasing(true);
}

void DutyBarChart::setReport(DutyReportState *report)
{
    if (report == m_report)
        return;
    // Without this, a replaced report would go on marking the colours stale and repainting the
    // chart.
    if (m_report)
        disconnect(m_report, nullptr, this, nullptr);
    m_report = report;
    if (m_report)
        connect(m_report, &DutyReportState::changed, this, [this] {
            m_colorsStale = true;
            update();
        });
    m_colorsStale = true;
    Q_EMIT reportChanged();
    update();
}

void DutyBarChart::setStubColor(const QColor &color)
{
    if (color == m_stub)
        return;
    m_stub = color;
    m_colorsStale = true;
    // The colours and the plot height announce themselves through the same signal as the report.
    Q_EMIT reportChanged();
    update();
}

void DutyBarChart::setLabelColor(const QColor &color)
{
    if (color == m_label)
        return;
    m_label = color;
    m_colorsStale = true;
    Q_EMIT reportChanged();
    update();
}

void DutyBarChart::setPlotHeight(qreal h)
{
    if (qFuzzyCompare(h, m_plot))
        return;
    m_plot = h;
    m_colorsStale = true;
    Q_EMIT reportChanged();
    update();
}

int DutyBarChart::indexAt(qreal x) const
{
    const int n = m_report ? m_report->dayCount() : 0;
    if (n <= 0 || width() <= 0 || x < 0 || x >= width())
        return -1;
    // With 30 days in a width of 300 a slot is 10 wide, so x = 25 gives index 2. The bound catches
    // a rounding error at the right edge.
    return qBound(0, int(std::floor(x / (width() / n))), n - 1);
}

QString DutyBarChart::tooltip() const
{
    return m_report && m_hovered >= 0 ? m_report->dayTooltip(m_hovered) : QString();
}

qreal DutyBarChart::hoveredX() const
{
    const int n = m_report ? m_report->dayCount() : 0;
    // The middle of the hovered slot: index 2 of 30 in a width of 300 gives 25.
    return n > 0 && m_hovered >= 0 ? (m_hovered + 0.5) * width() / n : 0;
}

void DutyBarChart::paint(QPainter *painter)
{
    const int n = m_report ? m_report->dayCount() : 0;
    if (n <= 0)
        return;
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize pixels = (QSizeF(width(), height()) * dpr).toSize();
    // The size is compared in device pixels, so moving to a screen with another scale also
    // rebuilds the image.
    if (m_colorsStale || m_colors.size() != n || m_cache.size() != pixels) {
        m_colors.resize(n);
        for (int i = 0; i < n; ++i)
            m_colors[i] = m_report->dayColor(i);
        m_colorsStale = false;
        m_cache = QImage(pixels, QImage::Format_ARGB32_Premultiplied);
        // Has to be set before renderCache, which draws in item coordinates and relies on the
        // ratio to scale them.
        m_cache.setDevicePixelRatio(dpr);
        renderCache(n);
    }
    painter->drawImage(QPointF(0, 0), m_cache);
    // The hovered index can outlast a change to a shorter period, so it is checked against the
    // current day count.
    if (m_hovered >= 0 && m_hovered < n) {
        const qreal slot = width() / n;
        // Must match the bar geometry in renderCache, or the highlight would not cover its bar.
        const qreal barWidth = qMin<qreal>(4, qMax<qreal>(1, slot * 0.8));
        const qreal unit = qMin(m_plot, height()) / kAxisTop;
        const QColor &color = m_colors.at(m_hovered);
        const qreal h = (color.isValid() ? 1.0 : kStub) * unit;
        painter->setPen(Qt::NoPen);
        painter->setBrush(QColor(255, 255, 255, 90));
        painter->drawRect(QRectF((m_hovered + 0.5) * slot - barWidth / 2, qMin(m_plot, height()) - h, barWidth, h));
    }
}

void DutyBarChart::renderCache(int n)
{
    m_cache.fill(Qt::transparent);
    QPainter p(&m_cache);
    QPainter *painter = &p;
    const qreal slot = width() / n;
    // Four fifths of the slot, held between 1 and 4: a slot of 10 gives 4, one of 3 gives 2.4, one
    // of 1 gives 1.
    const qreal barWidth = qMin<qreal>(4, qMax<qreal>(1, slot * 0.8));
    const qreal plot = qMin(m_plot, height());
    // A plot 120 high gives a unit of 100, so a full bar is 100 high and a stub 5.
    const qreal unit = plot / kAxisTop;
    painter->setPen(Qt::NoPen);
    // One call per colour: a long period has thousands of bars and only a few colours.
    QHash<QRgb, QList<QRectF>> bars;
    for (int i = 0; i < n; ++i) {
        const QColor &color = m_colors.at(i);
        const qreal h = (color.isValid() ? 1.0 : kStub) * unit;
        bars[color.isValid() ? color.rgba() : m_stub.rgba()].append(QRectF((i + 0.5) * slot - barWidth / 2, plot - h, barWidth, h));
    }
    for (auto it = bars.cbegin(); it != bars.cend(); ++it) {
        painter->setBrush(QColor::fromRgba(it.key()));
        painter->drawRects(it.value().constData(), int(it.value().size()));
    }
    // The day under every 7th bar, leaving out a label that would run into the one before it.
    QFont font = painter->font();
    font.setPixelSize(10);
    painter->setFont(font);
    painter->setPen(m_label);
    const qreal labelWidth = painter->fontMetrics().horizontalAdvance(QStringLiteral("00/00")) + 8;
    qreal freeFrom = 0;
    for (int i = 0; i < n; i += 7) {
        // Kept inside the item: the first label starts at its left edge, the last ends at its right.
        const qreal left = qBound<qreal>(0, (i + 0.5) * slot - labelWidth / 2, width() - labelWidth);
        // With slots of 5 and labels 38 wide, the label of day 7 would start at 18.5 and is
        // dropped; that of day 14 starts at 53.5 and is drawn.
        if (i > 0 && left < freeFrom)
            continue;
        // The label box ends 18 below the plot, so the item must be at least that much taller to
        // show it whole.
        const QRectF box(left, plot + 4, labelWidth, 14);
        painter->drawText(box, Qt::AlignCenter, m_report->dayLabel(i));
        freeFrom = box.right();
    }
}

void DutyBarChart::setHovered(int index)
{
    // Moving within one slot ends here, without a signal or a repaint.
    if (index == m_hovered)
        return;
    m_hovered = index;
    Q_EMIT hoveredChanged();
    update();
}

void DutyBarChart::hoverMoveEvent(QHoverEvent *event)
{
    setHovered(indexAt(event->position().x()));
}

void DutyBarChart::hoverLeaveEvent(QHoverEvent *)
{
    setHovered(-1);
}

} // namespace kv
