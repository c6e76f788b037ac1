#pragma once

#include "state/provider.h"

#include <memory>

namespace kv::test {

// An owner the way feature code has one: a provider build whose liveness ends when it is disposed.
struct LivenessOwner
{
    ProviderContainer container;
    Liveness liveness;
    Provider<int> provider{QStringLiteral("livenessOwner"), [this](Ref &ref) {
                               liveness = ref.liveness();
                               return std::make_shared<int>(0);
                           }};
    ProviderSubscription subscription = container.listen<int>(provider, {}, true);

    void dispose() { container.invalidate(provider); }
};

} // namespace kv::test
