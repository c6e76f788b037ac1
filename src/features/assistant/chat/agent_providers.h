#pragma once

#include "features/assistant/chat/agent_chat_controller.h"
#include "features/assistant/chat/agent_config_controller.h"
#include "state/provider.h"

namespace kv::assistant {

// The assistant's configuration for the whole run; it is also where the local agent points the chat.
extern const Provider<AgentConfigController> agentConfigProvider;
// The assistant chat, from the first opening of its page until the program ends; it follows the
// configuration and the signed-in user by itself.
extern const Provider<AgentChatController> agentChatControllerProvider;

} // namespace kv::assistant
