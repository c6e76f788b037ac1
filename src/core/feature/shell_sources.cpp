#include "feature/shell_sources.h"

namespace kv {

ShellSources &shellSources()
{
    static ShellSources sources;
    return sources;
}

} // namespace kv
