#include "features/assistant/controller/local_agent_provider.h"

#include "utils/async.h"

namespace kv::assistant {

namespace {
QCoro::Task<> initLater(QPointer<LocalAgentController> controller)
{
    co_await nextEventLoopTurn();
    if (controller)
        co_await controller->init();
}
} // namespace

const Provider<LocalAgentController> localAgentProvider{
    QStringLiteral("localAgentProvider"),
    [](Ref &ref) {
        auto controller = std::shared_ptr<LocalAgentController>(new LocalAgentController, [](LocalAgentController *c) {
            c->deleteLater();
        });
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
