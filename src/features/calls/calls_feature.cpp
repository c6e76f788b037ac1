#include "features/calls/calls_feature.h"

#include "services/navigation/navigator.h"

namespace kv {

FeatureDescriptor callsFeature()
{
    FeatureDescriptor d;
    d.name = QStringLiteral("calls");
    d.tapHandlers.insert(QStringLiteral("call:"), [](const PushService::TapTarget &target, const QString &callId) {
        QSet<QString> &shown = PushService::shownIncomingCallIds();
        if (callId.isEmpty() || shown.contains(callId))
            return;
        shown.insert(callId);
        target.navigator.push(QStringLiteral("/call/incoming/") + callId);
    });
    return d;
}

} // namespace kv
