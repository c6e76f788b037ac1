/*
 * Builds the configuration holder and the chat that works on it, both kept alive by their
 * providers. The chat provider reads the configuration provider, so opening the chat also creates
 * the configuration and starts its delayed load.
 */
#include "features/assistant/chat/agent_providers.h"

#include "providers/current_user.h"
#include "utils/async.h"

namespace kv::assistant {

namespace {

QCoro::Task<> loadLater(QPointer<AgentConfigController> config)
{
    // Waiting a turn lets the provider finish creating the controller before a load can emit
    // configChanged; the controller may be gone by then, hence the check after it.
    co_await nextEventLoopTurn();
    if (!config)
        co_return;
    QCoro::Task<> loading = config->load();
    co_await std::move(loading);
}

} // namespace

const Provider<AgentConfigController> agentConfigProvider{
    QStringLiteral("agentConfigProvider"),
    [](Ref &ref) {
        auto config = std::shared_ptr<AgentConfigController>(new AgentConfigController,
                                                             [](AgentConfigController *c) { c->deleteLater(); });
        setAgentConfigTarget(config.get());
        // Clears the global target only while it is still this controller, so a later registration
        // survives.
        ref.onDispose([raw = config.get()] {
            if (&agentConfigTarget() == raw)
                setAgentConfigTarget(nullptr);
        });
        loadLater(config.get());
        return config;
    },
    ProviderLifetime::KeepAlive};

const Provider<AgentChatController> agentChatControllerProvider{
    QStringLiteral("agentChatControllerProvider"),
    [](Ref &ref) {
        std::shared_ptr<AgentConfigController> config = ref.read(agentConfigProvider);
        AgentChatController::Parts parts;
        const std::shared_ptr<QString> user = ref.read(currentUserIdProvider);
        parts.userId = user ? *user : QString();
        // The deleter holds the configuration's shared pointer, so the raw pointer given to the
        // chat stays valid until the chat is deleted.
        auto chat = std::shared_ptr<AgentChatController>(new AgentChatController(config.get(), std::move(parts)),
                                                         [config](AgentChatController *c) { delete c; });
        const QPointer<AgentChatController> weak = chat.get();
        ref.listen<QString>(currentUserIdProvider, [weak](const std::shared_ptr<QString> &id) {
            if (weak)
                weak->setUserId(id ? *id : QString());
        });
        return chat;
    },
    ProviderLifetime::KeepAlive};

} // namespace kv::assistant
