#include "features/calls/providers/call_providers.h"

namespace kv {

void IncomingCallController::clear(const QString &callId)
{
    if (!m_state || *m_state != callId)
        return;
    m_state.reset();
    Q_EMIT stateChanged();
}

void IncomingCallController::setRinging(const QString &callId)
{
    if (m_state == callId)
        return;
    m_state = callId;
    Q_EMIT stateChanged();
}

bool CallController::isAcceptingCall(const QString &callId) const
{
    return m_accepting && *m_accepting == callId;
}

const Provider<IncomingCallController> incomingCallProvider{
    QStringLiteral("incomingCallProvider"), [](Ref &) { return std::make_shared<IncomingCallController>(); },
    ProviderLifetime::KeepAlive};

const Provider<CallController> activeCallProvider{
    QStringLiteral("activeCallProvider"), [](Ref &) { return std::make_shared<CallController>(); },
    ProviderLifetime::KeepAlive};

} // namespace kv
