/*
 * Creates the controller on the provider's first use and wires its lifetime to the container:
 * disposal calls dispose(), and init() is put off until the creating call has returned.
 */
#include "features/assistant/controller/local_agent_provider.h"

#include "features/assistant/chat/agent_providers.h"
#include "utils/async.h"

namespace kv::assistant {

namespace {
QCoro::Task<> initLater(QPointer<LocalAgentController> controller)
{
    co_await nextEventLoopTurn();
    // The controller may be gone after the wait, in which case nothing is initialized.
    if (controller)
        co_await controller->init();
}
} // namespace

const Provider<LocalAgentController> localAgentProvider{
    QStringLiteral("localAgentProvider"),
    [](Ref &ref) {
        // The agent points the assistant's configuration at its bridge: that holder outlives it.
        std::shared_ptr<AgentConfigController> config = ref.read(agentConfigProvider);
        LocalAgentController::Parts parts;
        parts.config = config.get();
        // The controller holds only a bare pointer to the configuration, so the deleter's copy of
        // config keeps that object alive while the controller is shared.
        auto controller = std::shared_ptr<LocalAgentController>(new LocalAgentController(std::move(parts)),
                                                                [config](LocalAgentController *c) { c->deleteLater(); });
        const QPointer<LocalAgentController> weak = controller.get();
        ref.onDispose([weak] {
            if (weak)
                weak->dispose();
        });
        initLater(weak);
        return controller;
    },
    ProviderLifetime::KeepAlive};

} // namespace kv::assistant
