#pragma once

#include "features/channel_stats/stats/bot_stats_controller.h"

#include <QColor>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QVariantAnimation>
#include <QtQml/qqml.h>

namespace kv {

// The chart of messages per day: one bar per day of the period with its count, today's bar in the
// accent colour and the others paler, dashed horizontal grid lines, whole-number labels on the value
// axis and every label-step's day on the day axis. The bar under the pointer is reported with its two
// tooltip lines; changes of the bars grow into place over 150 ms.
class StatsBarChart : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kv::BotStatsController *stats READ stats WRITE setStats NOTIFY statsChanged)
    Q_PROPERTY(QColor accent MEMBER m_accent NOTIFY styleChanged)
    Q_PROPERTY(QColor textColor MEMBER m_text NOTIFY styleChanged)
    Q_PROPERTY(QColor gridColor MEMBER m_grid NOTIFY styleChanged)
    Q_PROPERTY(QString fontFamily MEMBER m_fontFamily NOTIFY styleChanged)
    Q_PROPERTY(int hoveredIndex READ hoveredIndex NOTIFY hoveredChanged)
    Q_PROPERTY(QString tooltipDay READ tooltipDay NOTIFY hoveredChanged)
    Q_PROPERTY(QString tooltipCount READ tooltipCount NOTIFY hoveredChanged)
    Q_PROPERTY(bool tooltipToday READ tooltipToday NOTIFY hoveredChanged)
    Q_PROPERTY(QPointF tooltipAnchor READ tooltipAnchor NOTIFY hoveredChanged)
    Q_PROPERTY(int axisMax READ axisMax NOTIFY barsChanged)

public:
    explicit StatsBarChart(QQuickItem *parent = nullptr);

    BotStatsController *stats() const { return m_stats; }
    void setStats(BotStatsController *stats);
    int hoveredIndex() const { return m_hovered; }
    QString tooltipDay() const;
    QString tooltipCount() const;
    bool tooltipToday() const;
    QPointF tooltipAnchor() const;
    int axisMax() const;

    void paint(QPainter *painter) override;

Q_SIGNALS:
    void statsChanged();
    void styleChanged();
    void hoveredChanged();
    void barsChanged();

protected:
    void hoverMoveEvent(QHoverEvent *event) override;
    void hoverLeaveEvent(QHoverEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    struct Geometry
    {
        QRectF plot;
        double slot = 0;
        double top = 5;
    };
    Geometry geometry() const;
    void refresh();
    int indexAt(QPointF pos) const;
    void setHovered(int index);

    QPointer<BotStatsController> m_stats;
    QList<QDate> m_days;
    QList<int> m_counts;
    QList<int> m_previous;
    QDate m_today;
    QColor m_accent;
    QColor m_text;
    QColor m_grid;
    QString m_fontFamily;
    int m_hovered = -1;
    double m_progress = 1.0;
    QVariantAnimation m_grow;
};

} // namespace kv
