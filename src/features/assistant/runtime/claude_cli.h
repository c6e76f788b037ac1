#pragma once

#include "features/assistant/runtime/child_process.h"

#include <QJsonObject>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace kv::assistant {

// The size of a conversation's context after a run, in tokens.
struct ContextUsage
{
    qint64 used = 0;
    qint64 window = 0;
};

struct ClaudeRunResult
{
    QString text;
    bool isError = false;
    std::optional<ContextUsage> usage;
    bool conversationNotFound = false;
    bool conversationInUse = false;
};

// The agent's login state.
struct ClaudeAuthStatus
{
    // What the agent reports as `authMethod` after `claude auth login --claudeai`: a subscription login.
    static constexpr QLatin1StringView kSubscriptionMethod{"claude.ai"};

    bool loggedIn = false;
    QString authMethod = QStringLiteral("none");
    std::optional<QString> email;
    std::optional<QString> subscriptionType;

    static ClaudeAuthStatus notLoggedIn() { return {}; }
    bool isSubscription() const { return loggedIn && authMethod == kSubscriptionMethod; }
    bool operator==(const ClaudeAuthStatus &) const = default;
};

// Runs the outside command-line agent `claude`: one process per chat message, the login state and the
// interactive login. Started directly with argument lists, with the environment of childEnvironment().
class ClaudeCli
{
public:
    static constexpr qint64 kRunLimitMs = 300000;
    static constexpr qint64 kAuthStatusLimitMs = 15000;

    explicit ClaudeCli(QString executable) : m_executable(std::move(executable)) {}

    const QString &executable() const { return m_executable; }

    // HOME/.local/bin/claude when that file exists, otherwise "claude" looked up along PATH.
    static QString resolveExecutable();
    // Whether the program can be found (a path that exists, or a name found along PATH).
    bool isInstalled() const;
    // What the user is told when the program is not on this machine.
    static QString missingText();
    // The program's environment without the agent's API keys and its provider switches
    // (ANTHROPIC_API_KEY, ANTHROPIC_AUTH_TOKEN, CLAUDE_CODE_USE_*).
    static QProcessEnvironment childEnvironment();

    static QStringList promptArguments(bool newConversation, const QString &conversationId);
    static QStringList authStatusArguments();
    static QStringList loginArguments();

    // One agent run in `workingDir`; never fails: every failure becomes a result. `handle` lets the
    // owner kill the run.
    QCoro::Task<ClaudeRunResult> runPrompt(bool newConversation, QString prompt, QString conversationId,
                                           QString workingDir,
                                           std::shared_ptr<ChildProcessHandle> handle = {}) const;
    // Never fails; a query that hangs is killed at 15 s and read as "not logged in".
    QCoro::Task<ClaudeAuthStatus> authStatus() const;
    // Starts the interactive login; `onUrl` gets every web address it prints. The caller owns the
    // process and ends it. Null, with `error` set, when it cannot be started.
    QProcess *startLogin(std::function<void(const QString &)> onUrl, QString *error) const;

    // The result of a run from its outputs and exit code (-1: killed).
    static ClaudeRunResult readRun(const QByteArray &standardOutput, const QByteArray &standardError, int exitCode);
    // The context usage of the agent's JSON answer, its models taken in `keyOrder` (the order of the
    // answer's text); `readable` turns false when a value is not a number.
    static std::optional<ContextUsage> contextFrom(const QJsonObject &json, const QStringList &keyOrder, bool *readable);
    static ClaudeAuthStatus readAuthStatus(const QByteArray &standardOutput);

private:
    QString m_executable;
};

} // namespace kv::assistant
