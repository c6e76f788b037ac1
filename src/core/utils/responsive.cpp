#include "utils/responsive.h"

#include <cmath>

namespace kv {

bool isWideLayout(double width)
{
    return !std::isnan(width) && width >= kWideLayoutMinWidth;
}

} // namespace kv
