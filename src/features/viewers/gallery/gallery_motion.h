#pragma once

#include <QPointF>
#include <QTransform>

namespace kv::gallery_motion {

// Drag-down: how far the page fades and shrinks with the vertical offset, and whether a release closes it.
double backdropOpacity(double dy, bool zoomed);
double imageScale(double dy);
// Closes beyond 110 px, or on a downward release faster than 700 px/s beyond 16 px.
bool releaseCloses(double dy, double velocityY);

// The largest axis scale of a zoom transform.
double scaleOf(const QTransform &t);

// A mouse-wheel step: the new transform, or none when the scale would change by less than 0.001
// (already at 1 or 5). `angleDeltaY` < 0 zooms in. The answer's scale stays within 1..5; at 1.001 or
// less it is the identity (zoom mode ends).
struct WheelStep
{
    bool changed = false;
    QTransform transform;
    bool zoomed = false;
};
WheelStep wheelStep(const QTransform &current, double angleDeltaY, const QPointF &pointer);

// A double click outside zoom mode: enlarge 2.6 times keeping the clicked point in place.
QTransform doubleClickZoom(const QPointF &at);

// Left/Right in the gallery: the new index, or the same when there is nowhere to go or it is zoomed.
int arrowTarget(int index, int count, int step, bool zoomed);

} // namespace kv::gallery_motion
