#pragma once

// The daily chart of a long report period drawn in one item: one bar per day, a stub where a day has
// no log, and the day under the pointer for the tooltip. Short periods use one QML item per bar.

#include "features/duty/views/duty_report_state.h"

#include <QColor>
#include <QImage>
#include <QPointer>
#include <QQuickPaintedItem>
#include <QtQml/qqml.h>

namespace kv {

class DutyBarChart : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kv::DutyReportState *report READ report WRITE setReport NOTIFY reportChanged)
    Q_PROPERTY(QColor stubColor READ stubColor WRITE setStubColor NOTIFY reportChanged)
    Q_PROPERTY(QColor labelColor READ labelColor WRITE setLabelColor NOTIFY reportChanged)
    Q_PROPERTY(qreal plotHeight READ plotHeight WRITE setPlotHeight NOTIFY reportChanged)
    Q_PROPERTY(int hoveredIndex READ hoveredIndex NOTIFY hoveredChanged)
    Q_PROPERTY(QString tooltip READ tooltip NOTIFY hoveredChanged)
    Q_PROPERTY(qreal hoveredX READ hoveredX NOTIFY hoveredChanged)

public:
    explicit DutyBarChart(QQuickItem *parent = nullptr);

    DutyReportState *report() const { return m_report; }
    void setReport(DutyReportState *report);
    QColor stubColor() const { return m_stub; }
    void setStubColor(const QColor &color);
    QColor labelColor() const { return m_label; }
    void setLabelColor(const QColor &color);
    // The bars' height; the day labels go below it.
    qreal plotHeight() const { return m_plot; }
    void setPlotHeight(qreal h);
    int hoveredIndex() const { return m_hovered; }
    QString tooltip() const;
    qreal hoveredX() const;

    // The day under x, or -1.
    int indexAt(qreal x) const;
    // The pointer at x: the day under it becomes the tooltip's.
    void hoverAt(qreal x) { setHovered(indexAt(x)); }
    void paint(QPainter *painter) override;

Q_SIGNALS:
    void reportChanged();
    void hoveredChanged();

protected:
    void hoverMoveEvent(QHoverEvent *event) override;
    void hoverLeaveEvent(QHoverEvent *event) override;

private:
    void setHovered(int index);

    QPointer<DutyReportState> m_report;
    // The bars' colours, made again only when the report changes (a pointer move repaints from them).
    QList<QColor> m_colors;
    bool m_colorsStale = true;
    // The bars and labels as last drawn; a pointer move draws this and the hovered bar over it.
    QImage m_cache;
    void renderCache(int n);
    QColor m_stub;
    QColor m_label;
    qreal m_plot = 176;
    int m_hovered = -1;
};

} // namespace kv
