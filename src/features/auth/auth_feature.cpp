#include "features/auth/auth_feature.h"

#include "features/auth/providers/auth_controller.h"

namespace kv {

FeatureDescriptor authFeature()
{
    FeatureDescriptor d;
    d.name = QStringLiteral("auth");
    d.firstFrameModule = QStringLiteral("Kestrovane.Auth"); // the login page, the account menu
    d.install = [](ShellSources &) { useAuthAsCurrentUser(); };
    return d;
}

} // namespace kv
