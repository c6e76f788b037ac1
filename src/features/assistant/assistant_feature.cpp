#include "features/assistant/assistant_feature.h"

#include "features/assistant/controller/local_agent_provider.h"

namespace kv {

FeatureDescriptor assistantFeature()
{
    FeatureDescriptor d;
    d.name = QStringLiteral("assistant");
    // Listening alone keeps the controller, and with it the agent's auto start, alive while the rail shows.
    d.railServices.push_back([](ProviderContainer &c) { return c.listen(assistant::localAgentProvider, {}); });
    return d;
}

} // namespace kv
