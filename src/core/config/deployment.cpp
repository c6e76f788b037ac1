#include "config/deployment.h"

namespace kv {

namespace {
Deployment &current()
{
    static Deployment d = builtInDeployment();
    return d;
}
} // namespace

const Deployment &deployment()
{
    return current();
}

void setDeploymentForTesting(const Deployment &d)
{
    current() = d;
}

} // namespace kv
