#pragma once

#include "features/assistant/controller/local_agent_controller.h"
#include "state/provider.h"

namespace kv::assistant {

// The local agent controller of the provider container, created on first use and kept as long as the
// container lives. The navigation rail listens to it, so the agent's auto start runs once the wide
// shell shows.
extern const Provider<LocalAgentController> localAgentProvider;

} // namespace kv::assistant
