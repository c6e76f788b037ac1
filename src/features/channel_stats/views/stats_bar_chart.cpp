/*
 * Draws the daily counts of a period as bars and reports which bar is under the pointer. A change
 * of counts or period in the controller runs refresh, which copies the days and counts, restarts
 * the growth animation if the counts differ, clears the hover and asks for a repaint. Painting,
 * hit testing and the tooltip anchor all take their measures from geometry, so a pointer position
 * matches the column drawn there.
 */
#include "features/channel_stats/views/stats_bar_chart.h"

#include "features/channel_stats/stats/stats_period.h"

#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace kv {

namespace {

// Pixels kept free around the plot: value labels on the left, day labels below, and room above the
// highest grid line.
constexpr double kLeftAxis = 32;
constexpr double kBottomAxis = 22;
constexpr double kTopPad = 8;

} // namespace

StatsBarChart::StatsBarChart(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAcceptHoverEvents(true);
    setAcceptedMouseButtons(Qt::LeftButton);
    setAntialiasing(true);
    m_grow.setDuration(150);
    m_grow.setStartValue(0.0);
    m_grow.setEndValue(1.0);
    // Each animation step moves m_progress towards 1, and paint blends the old and new counts by
    // it.
    connect(&m_grow, &QVariantAnimation::valueChanged, this, [this](const QVariant &v) {
        m_progress = v.toDouble();
        update();
    });
    // A painted item keeps its last image until update is called, so new colours, fonts and sizes
    // must ask for a repaint.
    connect(this, &StatsBarChart::styleChanged, this, [this] { update(); });
    connect(this, &QQuickItem::widthChanged, this, [this] { update(); });
    connect(this, &QQuickItem::heightChanged, this, [this] { update(); });
}

void StatsBarChart::setStats(BotStatsController *stats)
{
    if (stats == m_stats)
        return;
    // Without this the earlier controller would go on calling refresh here.
    if (m_stats)
        disconnect(m_stats, nullptr, this, nullptr);
    m_stats = stats;
    if (m_stats) {
        connect(m_stats, &BotStatsController::countsChanged, this, &StatsBarChart::refresh);
        connect(m_stats, &BotStatsController::periodChanged, this, &StatsBarChart::refresh);
    }
    Q_EMIT statsChanged();
    refresh();
}

void StatsBarChart::refresh()
{
    const QList<int> shownBefore = m_counts;
    m_days = m_stats ? m_stats->days() : QList<QDate>();
    m_today = BotStatsController::today();
    m_counts.clear();
    // Without a controller m_days is empty, so the null pointer is not followed. A day with no
    // entry counts as 0.
    for (const QDate &d : m_days)
        m_counts.append(m_stats->counts().value(dayKey(d)));
    if (m_counts != shownBefore) {
        // Old and new bars are paired by position, which needs equal lengths: going from a 7-day
        // week to a 31-day month grows every bar from 0.
        m_previous = shownBefore.size() == m_counts.size() ? shownBefore : QList<int>(m_counts.size(), 0);
        // start does nothing on a running animation, so it is stopped first to begin again from 0.
        m_grow.stop();
        m_progress = 0.0;
        m_grow.start();
    }
    // The old index may lie past the end of the new lists, and the tooltip getters use it without
    // a range check.
    setHovered(-1);
    Q_EMIT barsChanged();
    update();
}

int StatsBarChart::axisMax() const
{
    const int highest = m_counts.isEmpty() ? 0 : *std::max_element(m_counts.cbegin(), m_counts.cend());
    return int(std::ceil(chartAxisTop(highest)));
}

StatsBarChart::Geometry StatsBarChart::geometry() const
{
    Geometry g;
    // An item smaller than its margins gets an empty plot rather than one of negative size.
    g.plot = QRectF(kLeftAxis, kTopPad, std::max(0.0, width() - kLeftAxis - 4), std::max(0.0, height() - kTopPad - kBottomAxis));
    g.slot = m_counts.isEmpty() ? 0 : g.plot.width() / m_counts.size();
    const int highest = m_counts.isEmpty() ? 0 : *std::max_element(m_counts.cbegin(), m_counts.cend());
    g.top = chartAxisTop(highest);
    return g;
}

void StatsBarChart::paint(QPainter *p)
{
    if (m_counts.isEmpty())
        return;
    const Geometry g = geometry();
    QFont font(m_fontFamily);
    font.setPixelSize(10);
    p->setFont(font);

    // Grid and value labels.
    const int step = chartLabelInterval(g.top);
    QPen dashed(m_grid, 1, Qt::DashLine);
    dashed.setDashPattern({4, 4});
    // Starting at one step leaves out the zero line. A highest count of 10 gives a top of 12 and a
    // step of 5, so lines stand at 5 and 10.
    for (int v = step; v <= g.top; v += step) {
        const double y = g.plot.bottom() - g.plot.height() * v / g.top;
        p->setPen(dashed);
        p->drawLine(QPointF(g.plot.left(), y), QPointF(g.plot.right(), y));
        p->setPen(m_text);
        p->drawText(QRectF(0, y - 8, kLeftAxis - 6, 16), Qt::AlignRight | Qt::AlignVCenter, QString::number(v));
    }

    // Bars and day labels.
    const int n = int(m_counts.size());
    const double barWidth = barWidthFor(n);
    const int labelStep = labelStepFor(n);
    for (int i = 0; i < n; ++i) {
        const double from = i < m_previous.size() ? m_previous.at(i) : 0;
        // Growing from 4 to 10 at progress 0.5 draws the bar at 7.
        const double value = from + (m_counts.at(i) - from) * m_progress;
        const double cx = g.plot.left() + g.slot * (i + 0.5);
        const double h = g.plot.height() * value / g.top;
        const bool today = m_days.at(i) == m_today;
        // Half a pixel or less is not drawn, so a day without messages has no bar once the growth
        // ends.
        if (h > 0.5) {
            const QRectF bar(cx - barWidth / 2, g.plot.bottom() - h, barWidth, h);
            QLinearGradient fill(bar.topLeft(), bar.bottomLeft());
            QColor top = m_accent, bottom = m_accent;
            top.setAlphaF(today ? 1.0 : 0.5);
            bottom.setAlphaF(today ? 0.7 : 0.2);
            fill.setColorAt(0, top);
            fill.setColorAt(1, bottom);
            // The radius stays within half the width, so the two corners do not cross, and within
            // the height, so a low bar's curve does not drop below the baseline. Only the top
            // corners are rounded.
            const double r = std::min(barWidth / 2, std::min(4.0, h));
            QPainterPath path;
            path.moveTo(bar.bottomLeft());
            path.lineTo(bar.left(), bar.top() + r);
            path.quadTo(bar.topLeft(), QPointF(bar.left() + r, bar.top()));
            path.lineTo(bar.right() - r, bar.top());
            path.quadTo(bar.topRight(), QPointF(bar.right(), bar.top() + r));
            path.lineTo(bar.bottomRight());
            path.closeSubpath();
            p->fillPath(path, fill);
        }
        // A 30-day period has step 7 and labels bars 0, 7, 14, 21 and 28.
        if (i % labelStep == 0) {
            p->setPen(m_text);
            p->drawText(QRectF(cx - 24, g.plot.bottom() + 4, 48, kBottomAxis - 4), Qt::AlignHCenter | Qt::AlignTop,
                        m_days.at(i).toString(QStringLiteral("dd/MM")));
        }
    }
}

// Finds the column, not the bar itself, so a day with a low bar or none can still be hit. With
// slots 30 wide, a point 95 into the plot gives index 3. The clamp catches rounding at the right
// edge.
int StatsBarChart::indexAt(QPointF pos) const
{
    const Geometry g = geometry();
    if (g.slot <= 0 || pos.x() < g.plot.left() || pos.x() >= g.plot.right() || pos.y() > g.plot.bottom())
        return -1;
    return std::clamp(int((pos.x() - g.plot.left()) / g.slot), 0, int(m_counts.size()) - 1);
}

void StatsBarChart::setHovered(int index)
{
    // Pointer moves within one column would otherwise notify every tooltip binding again.
    if (index == m_hovered)
        return;
    m_hovered = index;
    Q_EMIT hoveredChanged();
}

void StatsBarChart::hoverMoveEvent(QHoverEvent *event)
{
    setHovered(indexAt(event->position()));
}

void StatsBarChart::hoverLeaveEvent(QHoverEvent *)
{
    setHovered(-1);
}

// A press picks the column as hovering does; accepting it keeps the event from items underneath.
void StatsBarChart::mousePressEvent(QMouseEvent *event)
{
    setHovered(indexAt(event->position()));
    event->accept();
}

QString StatsBarChart::tooltipDay() const
{
    return m_hovered < 0 ? QString() : m_days.at(m_hovered).toString(QStringLiteral("dd/MM/yyyy"));
}

QString StatsBarChart::tooltipCount() const
{
    return m_hovered < 0 ? QString() : QString::number(m_counts.at(m_hovered)) + QStringLiteral(" tin nhắn");
}

bool StatsBarChart::tooltipToday() const
{
    return m_hovered >= 0 && m_days.at(m_hovered) == m_today;
}

QPointF StatsBarChart::tooltipAnchor() const
{
    if (m_hovered < 0)
        return {};
    const Geometry g = geometry();
    // Uses the final count, not the animated one, so the anchor stays still while the bar grows.
    const double h = g.plot.height() * m_counts.at(m_hovered) / g.top;
    return {g.plot.left() + g.slot * (m_hovered + 0.5), g.plot.bottom() - h};
}

} // namespace kv
