#pragma once

#include "widgets/app_calendar/day_drawing.h"
#include "widgets/app_calendar/month_marks.h"

#include <QColor>
#include <QDateTime>
#include <QPointer>
#include <QQmlProperty>
#include <QQuickItem>
#include <QStringList>
#include <QVariantList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <vector>

namespace kv {

class MonthGridDays;

// One day of the month grid (AppMonthGrid), drawn by itself: a single item per day instead of a
// tree of rectangles and texts. It draws, in the grid's `variant` (MonthGridDays.Compact or Full):
//   Compact: the day's number in a circle (filled when selected), up to three dots of its marks, or
//            in a tall cell two small labels and "+N"; a tint while pressed;
//   Full:    its background (selected, outside the month), the number in a pill (filled today), a
//            chip per mark that fits and "+N nữa".
// `day` is one entry of MonthGridDays.days, or the day reads entry `dayIndex` of `gridDays` (a
// MonthGridDays) itself whenever the month or the selection changes. `marks` lists {color, label,
// struck}, or a `markSource` (a MonthMarks) gives them, read for the day's date whenever they
// change. A compact day takes
// its own taps; a full day leaves them to the grid, which knows the chips. Both take Tab focus and
// answer Enter, Return and Space with `activated()`; the grid shows the focus ring. A day made in QML
// names itself for screen readers (its `Accessible.name` is `accessibleName`): a binding would run a
// script in each of the 42 days of every month shown.
//
// Colours follow CalendarKit's palette; sizes and fonts follow the theme's text scale. The texts and
// shapes are painted once into small images (the number, a chip); one node draws the day with its
// background, its lines and these images (DayDrawing).
class MonthDayCell : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT

    Q_PROPERTY(int variant READ variant WRITE setVariant NOTIFY variantChanged)
    Q_PROPERTY(QVariantMap day READ day WRITE setDay NOTIFY dayChanged)
    Q_PROPERTY(QObject *gridDays READ gridDays WRITE setGridDays NOTIFY gridDaysChanged)
    Q_PROPERTY(int dayIndex READ dayIndex WRITE setDayIndex NOTIFY dayIndexChanged)
    Q_PROPERTY(QVariantList marks READ marks WRITE setMarks NOTIFY marksChanged)
    Q_PROPERTY(QObject *markSource READ markSource WRITE setMarkSource NOTIFY markSourceChanged)
    // The full grid's line along the day's top and left edge: an opaque colour, or none (transparent).
    Q_PROPERTY(QColor lineColor READ lineColor WRITE setLineColor NOTIFY lineColorChanged)
    Q_PROPERTY(QDateTime date READ date NOTIFY dayChanged)
    // The day's number (compact) or its label ("1 tháng 6" on the first, full).
    Q_PROPERTY(QString text READ text NOTIFY textChanged)
    // "dd/MM/yyyy"
    Q_PROPERTY(QString accessibleName READ accessibleName NOTIFY dayChanged)
    Q_PROPERTY(bool pressed READ pressed NOTIFY pressedChanged)
    // What is shown of the marks: dots (compact, short cell), the texts of the labels or chips, and
    // the overflow text ("+2", "+3 nữa"; empty when all fit).
    Q_PROPERTY(int dotCount READ dotCount NOTIFY shapeChanged)
    Q_PROPERTY(QStringList markTexts READ markTexts NOTIFY shapeChanged)
    Q_PROPERTY(QString moreText READ moreText NOTIFY shapeChanged)

public:
    explicit MonthDayCell(QQuickItem *parent = nullptr);

    int variant() const { return m_variant; }
    void setVariant(int variant);
    QVariantMap day() const;
    void setDay(const QVariantMap &day);
    QObject *gridDays() const { return m_gridDays; }
    void setGridDays(QObject *days);
    int dayIndex() const { return m_dayIndex; }
    void setDayIndex(int index);
    QVariantList marks() const { return m_marksIn; }
    void setMarks(const QVariantList &marks);
    QObject *markSource() const { return m_markSource; }
    void setMarkSource(QObject *source);
    QColor lineColor() const { return m_lineColor; }
    void setLineColor(const QColor &color);

    QDateTime date() const { return m_date; }
    QString text() const;
    QString accessibleName() const;
    bool pressed() const { return m_pressed; }
    int dotCount() const { return m_dotCount; }
    QStringList markTexts() const { return m_markTexts; }
    QString moreText() const { return m_moreText; }

Q_SIGNALS:
    void variantChanged();
    void dayChanged();
    void gridDaysChanged();
    void dayIndexChanged();
    void marksChanged();
    void markSourceChanged();
    void lineColorChanged();
    void textChanged();
    void pressedChanged();
    void shapeChanged();
    void activated();

protected:
    void componentComplete() override;
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void updatePolish() override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseUngrabEvent() override;

private:
    using Mark = MonthMark;

    bool full() const;
    void setPressed(bool pressed);
    void showMarks(std::vector<Mark> marks);
    void readSource();
    void readGridDay();
    void showDay(const QDateTime &date, bool inMonth, bool today, bool selected);
    void nameForReaders();
    void reshape();
    void redraw();
    void drawCompact();
    void drawFull();
    // A patch painted for this day; with a key (all that the picture depends on), one picture shared
    // by every day that draws the same (a chip painted once, not on every month shown).
    template <typename Paint>
    void addPatch(const QRectF &rect, Paint paint, const QString &sharedKey = QString());

    int m_variant = 0;
    QVariantMap m_day;
    QPointer<MonthGridDays> m_gridDays;
    int m_dayIndex = -1;
    // The day is entry m_dayIndex of m_gridDays (else m_day, set from QML), as last read.
    bool m_fromGrid = false;
    GridDay m_gridDay;
    QQmlProperty m_readerName; // Accessible.name
    QVariantList m_marksIn;
    QPointer<MonthMarks> m_markSource;
    QDateTime m_date;
    bool m_inMonth = false;
    bool m_today = false;
    bool m_selected = false;
    std::vector<Mark> m_marks;
    bool m_pressed = false;

    int m_dotCount = 0;
    QStringList m_markTexts;
    QString m_moreText;

    QColor m_lineColor;
    DayDrawing m_drawing; // as last drawn, until its node shows it
    bool m_nodesStale = true;
};

} // namespace kv
