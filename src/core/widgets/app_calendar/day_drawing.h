#pragma once

#include "widgets/painted_patches.h"

#include <QColor>
#include <QSizeF>

#include <vector>

class QPainter;
class QQuickWindow;
class QSGNode;

namespace kv {

// All that a day of the month grid shows: its background (a colour, or none), a line along its top
// and its left edge (an opaque colour, or none), and its pictures over them (drawn as they are: no
// nine-patches).
struct DayDrawing
{
    QSizeF size;
    QColor fill;
    QColor line;
    std::vector<PaintedPatch> patches;

    void paint(QPainter &p) const;
};

// The one node that shows `drawing`, made anew or `old` given the new drawing. Under the software
// renderer it paints the drawing straight into the window: the renderer's cost is per node, and a day
// drawn as a node per picture, background and line made a month of a few hundred. Under a graphics
// card's renderer the node is an image of the drawing.
QSGNode *syncDayNode(QQuickWindow *window, QSGNode *old, DayDrawing drawing);

} // namespace kv
