/*
 * Maps a free text-size factor to one of the offered steps, and a step back to its label or
 * factor. scaleLabel chains the two lookups: a factor of 1.1 lies 0.05 from 1.15 and 0.1 from 1.0,
 * so it reads "Lớn".
 */
#include "features/settings/hub/text_scale_steps.h"

#include <algorithm>
#include <cmath>

namespace kv::settings {

int nearestStep(double factor)
{
    if (std::isnan(factor))
        return 0;
    int best = 0;
    for (int i = 1; i < int(kScaleSteps.size()); ++i) {
        if (std::abs(kScaleSteps[i] - factor) < std::abs(kScaleSteps[best] - factor))
            best = i;
    }
    return best;
}

QString stepLabel(int index)
{
    switch (index) {
    case 0:
        return QStringLiteral("Nhỏ");
    case 1:
        return QStringLiteral("Vừa");
    case 2:
        return QStringLiteral("Lớn");
    case 3:
        return QStringLiteral("Rất lớn");
    default:
        return {};
    }
}

QString scaleLabel(double factor)
{
    return stepLabel(nearestStep(factor));
}

double stepFactor(int index)
{
    // Out-of-range steps stay within the array: -1 gives 0.85, 9 gives 1.3.
    return kScaleSteps[std::clamp(index, 0, int(kScaleSteps.size()) - 1)];
}

} // namespace kv::settings
