#pragma once

#include "widgets/painted_patches.h"

#include <QColor>
#include <QSizeF>

#include <vector>

class QPainter;

namespace kv {

// All that a day of the month grid shows: its background (a colour, or none), a line along its top
// and its left edge (an opaque colour, or none), and its pictures over them (drawn as they are: no
// nine-patches). A day is one node of this drawing (syncDrawingNode): the renderer's cost is per node,
// and a day drawn as a node per picture, background and line made a month of a few hundred.
struct DayDrawing
{
    QSizeF size;
    QColor fill;
    QColor line;
    std::vector<PaintedPatch> patches;

    void paint(QPainter &p) const;
};

} // namespace kv
