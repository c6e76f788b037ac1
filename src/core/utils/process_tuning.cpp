#include "utils/process_tuning.h"

#include <cstdlib>
#include <malloc.h>
#include <unistd.h>

namespace kv {

void pinLocalTimeZone()
{
    static constexpr const char *kSystemZone = "/etc/localtime";
    if (std::getenv("TZ") || ::access(kSystemZone, R_OK) != 0)
        return;
    ::setenv("TZ", ":/etc/localtime", 0);
}

void tuneAllocator()
{
    mallopt(M_MMAP_THRESHOLD, 512 * 1024);
    mallopt(M_TRIM_THRESHOLD, 1024 * 1024);
}

} // namespace kv
