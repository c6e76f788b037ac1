/*
 * Holds one process-wide pointer to the configuration target, which must stay alive while
 * installed; with none set, lookups reach a function-local in-memory object created on first use.
 */
#include "features/assistant/controller/agent_config_target.h"

namespace kv::assistant {

namespace {
AgentConfigTarget *installed = nullptr;
} // namespace

QCoro::Task<> MemoryAgentConfig::setConfig(QString url, QString token)
{
    m_url = std::move(url);
    m_token = std::move(token);
    co_return;
}

AgentConfigTarget &agentConfigTarget()
{
    static MemoryAgentConfig memory;
    return installed ? *installed : memory;
}

void setAgentConfigTarget(AgentConfigTarget *target)
{
    installed = target;
}

} // namespace kv::assistant
