#pragma once

#include <QString>

#include <array>

namespace kv::settings {

// The text sizes the hub offers, smallest first: "Nhỏ" 0.85, "Vừa" 1.0, "Lớn" 1.15, "Rất lớn" 1.3.
inline constexpr std::array<double, 4> kScaleSteps{0.85, 1.0, 1.15, 1.3};

// The step nearest to a factor; a tie keeps the smaller step, a factor that is not a number gives 0.
int nearestStep(double factor);
// The label of a step ("" outside 0–3), and of the step nearest to a factor.
QString stepLabel(int index);
QString scaleLabel(double factor);
// The factor of a step, clamped into 0–3.
double stepFactor(int index);

} // namespace kv::settings
