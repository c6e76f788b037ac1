#include "utils/local_time_zone.h"

#include <cstdlib>
#include <unistd.h>

namespace kv {

void pinLocalTimeZone()
{
    static constexpr const char *kSystemZone = "/etc/localtime";
    if (std::getenv("TZ") || ::access(kSystemZone, R_OK) != 0)
        return;
    ::setenv("TZ", ":/etc/localtime", 0);
}

} // namespace kv
