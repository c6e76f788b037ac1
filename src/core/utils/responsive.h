#pragma once

namespace kv {

// The width from which the desktop layout (navigation rail, top bar, list/detail split, dialogs) is
// used instead of the narrow one (bottom bar, bottom sheets).
inline constexpr double kWideLayoutMinWidth = 900.0;

// True when the view is at least 900 logical pixels wide; a width that is not a number is narrow.
bool isWideLayout(double width);

} // namespace kv
