/*
 * Holds the arithmetic of the gallery's drag, wheel, double-click and arrow-key gestures as
 * functions without state; the caller keeps the transform and index and passes them in.
 */
#include "features/viewers/gallery/gallery_motion.h"

#include <algorithm>
#include <cmath>

namespace kv::gallery_motion {

double backdropOpacity(double dy, bool zoomed)
{
    // Half faded at 210 px in either direction, fully at 420.
    return zoomed ? 1.0 : std::clamp(1.0 - std::abs(dy) / 420.0, 0.0, 1.0);
}

double imageScale(double dy)
{
    // The lower limit of 0.82 is reached at 288 px.
    return std::clamp(1.0 - std::abs(dy) / 1600.0, 0.82, 1.0);
}

bool releaseCloses(double dy, double velocityY)
{
    return dy > 110.0 || (velocityY > 700.0 && dy > 16.0);
}

double scaleOf(const QTransform &t)
{
    // Taking the length of each matrix row gives the right scale even for a rotated transform.
    const double sx = std::hypot(t.m11(), t.m12());
    const double sy = std::hypot(t.m21(), t.m22());
    return std::max(sx, sy);
}

WheelStep wheelStep(const QTransform &current, double angleDeltaY, const QPointF &pointer)
{
    WheelStep step;
    if (angleDeltaY == 0.0)
        return step;
    const double scale = scaleOf(current);
    const double wanted = angleDeltaY < 0 ? scale * 1.2 : scale / 1.2;
    // Zooming in from 4.5 wants 5.4 and gets 5.
    const double target = std::clamp(wanted, 1.0, 5.0);
    if (std::abs(target - scale) < 0.001)
        return step;
    step.changed = true;
    if (target <= 1.001)
        return step;
    const double factor = target / scale;
    QTransform about;
    about.translate(pointer.x(), pointer.y());
    about.scale(factor, factor);
    about.translate(-pointer.x(), -pointer.y());
    // `about` is applied after `current`, so `pointer` must be in already transformed coordinates;
    // that point stays where it is.
    step.transform = current * about;
    step.zoomed = true;
    return step;
}

QTransform doubleClickZoom(const QPointF &at)
{
    // Scale by 2.6 after moving by -1.6 times the point: the point maps onto itself.
    return QTransform(2.6, 0, 0, 2.6, -1.6 * at.x(), -1.6 * at.y());
}

int arrowTarget(int index, int count, int step, bool zoomed)
{
    if (zoomed)
        return index;
    const int next = index + step;
    return next >= 0 && next < count ? next : index;
}

} // namespace kv::gallery_motion
