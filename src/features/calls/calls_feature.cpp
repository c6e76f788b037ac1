#include "features/calls/calls_feature.h"

#include "features/calls/providers/call_providers.h"
#include "features/calls/window/call_window_bridge.h"
#include "router/router_provider.h"
#include "services/navigation/navigator.h"

namespace kv {

namespace {

// What the shell keeps while someone is signed in: the call event listener, and the call screen brought
// back when a call ends while it is minimized (its end screen shows there).
struct CallShellWatch
{
    QMetaObject::Connection endedWatch;
    ~CallShellWatch() { QObject::disconnect(endedWatch); }
};

const Provider<CallShellWatch> callShellWatchProvider{QStringLiteral("callShellWatchProvider"), [](Ref &ref) {
    ref.watch(callEventListenerProvider);
    auto watch = std::make_shared<CallShellWatch>();
    const std::shared_ptr<CallEndedStateNotifier> ended = ref.read(callEndedStateProvider);
    const std::shared_ptr<CallMinimizedController> minimized = ref.read(callMinimizedProvider);
    ProviderContainer *container = ref.container();
    const Liveness alive = ref.liveness();
    if (ended && minimized) {
        CallEndedStateNotifier *endedRaw = ended.get();
        std::weak_ptr<CallMinimizedController> weakMin = minimized;
        watch->endedWatch = QObject::connect(endedRaw, &CallEndedStateNotifier::stateChanged, endedRaw,
                                             [endedRaw, weakMin, container, alive] {
            const auto min = weakMin.lock();
            if (!alive || !min || !endedRaw->state() || !min->state())
                return;
            min->expand();
            if (const std::shared_ptr<AppRouter> router = container->read(routerProvider))
                pushCallScreen(*router);
        });
    }
    return watch;
}};

} // namespace

FeatureDescriptor callsFeature()
{
    FeatureDescriptor d;
    d.name = QStringLiteral("calls");
    d.pages.append({QStringLiteral("IncomingCallPage"),
                    QUrl(QStringLiteral("qrc:/Kestrovane/Calls/IncomingCallPage.qml")), QStringLiteral("Cuộc gọi đến")});
    d.pages.append({QStringLiteral("CallPage"), QUrl(QStringLiteral("qrc:/Kestrovane/Calls/page/CallPage.qml")),
                    QStringLiteral("Cuộc gọi")});
    d.pages.append({QStringLiteral("CallPanelPage"), QUrl(QStringLiteral("qrc:/Kestrovane/Calls/page/CallPanelPage.qml")),
                    QStringLiteral("Cuộc gọi")});
    // Laid over the routed pages by the routed application after its first frame.
    d.pages.append({QStringLiteral("DesktopCallOverlay"),
                    QUrl(QStringLiteral("qrc:/Kestrovane/Calls/page/DesktopCallOverlay.qml")), QStringLiteral("Cuộc gọi")});
    d.tapHandlers.insert(QStringLiteral("call:"), [](const PushService::TapTarget &target, const QString &callId) {
        QSet<QString> &shown = PushService::shownIncomingCallIds();
        if (callId.isEmpty() || shown.contains(callId))
            return;
        shown.insert(callId);
        target.navigator.push(QStringLiteral("/call/incoming/") + callId);
    });
    d.shellServices.push_back([](ProviderContainer &container) { return container.listen(callShellWatchProvider, {}); });
    // The call window follows the call from the shell's first frame on.
    d.shellServices.push_back([](ProviderContainer &container) { return container.listen(callWindowBridgeProvider, {}); });
    return d;
}

} // namespace kv
