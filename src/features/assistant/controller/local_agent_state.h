#pragma once

#include "features/assistant/runtime/claude_cli.h"

#include <QString>

#include <optional>

namespace kv::assistant {

// What the local agent is doing, as the agent settings show it. Immutable: every change publishes a new
// value.
struct LocalAgentState
{
    bool initializing = true;
    bool wholeMachine = false;
    bool autoStart = false;
    bool enabled = false;
    bool running = false;
    std::optional<QString> workingDir;
    ClaudeAuthStatus auth = ClaudeAuthStatus::notLoggedIn();
    std::optional<QString> loginUrl;
    bool busy = false;
    std::optional<QString> error;
    bool remoteEnabled = false;
    std::optional<QString> remoteUrl;
    bool fixedLink = false;
    bool remoteBusy = false;
    bool hasCloudflared = false;
    // The agent program is on this machine; without it nothing starts and the settings say so.
    bool hasAgentProgram = true;
    std::optional<QString> remoteError;

    // The agent's login is not a subscription login.
    bool needsLogin() const { return !auth.isSubscription(); }
    // The link for the phone: the public URL without one trailing "/", then "/?t=" and the bridge's
    // token (the URL alone without a token); none without a public URL.
    std::optional<QString> phoneLink(const std::optional<QString> &bridgeToken) const;

    bool operator==(const LocalAgentState &) const = default;
};

} // namespace kv::assistant
