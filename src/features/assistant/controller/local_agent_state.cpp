/*
 * Builds the phone link from the stored public URL and a token that the caller passes in.
 */
#include "features/assistant/controller/local_agent_state.h"

namespace kv::assistant {

std::optional<QString> LocalAgentState::phoneLink(const std::optional<QString> &bridgeToken) const
{
    if (!remoteUrl || remoteUrl->isEmpty())
        return std::nullopt;
    QString base = *remoteUrl;
    // Without this, "host/" would give "host//?t=abc".
    if (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    if (!bridgeToken || bridgeToken->isEmpty())
        return base;
    return base + QStringLiteral("/?t=") + *bridgeToken;
}

} // namespace kv::assistant
