#pragma once

#include "features/assistant/controller/agent_config_target.h"
#include "features/assistant/controller/local_agent_state.h"
#include "features/assistant/runtime/agent_provision.h"
#include "features/assistant/runtime/claude_cli.h"
#include "features/assistant/runtime/cloudflared_tunnel.h"
#include "features/assistant/runtime/local_agent_bridge.h"
#include "utils/clock.h"

#include <QObject>
#include <QPointer>
#include <QProcess>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

namespace kv::assistant {

// Owns the local agent for the whole run of the program: the bridge's switch and working folder, the
// whole-machine mode and auto start, the phone link (a named tunnel with provisioning, else a quick
// one) and the agent's login. Every start and stop of the bridge points the assistant's configuration
// at it or clears it.
class LocalAgentController final : public QObject
{
    Q_OBJECT
public:
    static constexpr qint64 kLoginPollMs = 2000;
    static constexpr int kLoginPollLimit = 90;

    // Preference keys.
    static inline const QString kEnabledKey = QStringLiteral("local_agent_enabled");
    static inline const QString kWorkingDirKey = QStringLiteral("local_agent_working_dir");
    static inline const QString kRemoteKey = QStringLiteral("local_agent_remote");
    static inline const QString kWholeMachineKey = QStringLiteral("local_agent_whole_machine");
    static inline const QString kAutoStartKey = QStringLiteral("local_agent_autostart");

    // What the phone-link block says when the running tunnel ends by itself: the reason goes between.
    static inline const QString kLinkEndedPrefix = QStringLiteral("Link từ xa đã ngắt: ");
    static inline const QString kLinkEndedSuffix
        = QStringLiteral(". Tắt rồi bật lại \"Cho điện thoại dùng\" để tạo lại link.");

    struct Parts
    {
        LocalAgentBridge *bridge = nullptr;              // the process-wide bridge when null
        AgentConfigTarget *config = nullptr;             // the process-wide configuration when null
        std::shared_ptr<AgentProvisionService> provision; // the backend's when null
        TunnelFiles tunnelFiles;
    };

    LocalAgentController();
    explicit LocalAgentController(Parts parts, QObject *parent = nullptr);
    ~LocalAgentController() override;

    const LocalAgentState &state() const { return m_state; }
    std::optional<QString> phoneLink() const { return m_state.phoneLink(m_bridge->token()); }
    LocalAgentBridge &bridge() const { return *m_bridge; }
    bool quitHookAdded() const { return m_quitHook != 0; }

    // Reads the saved settings, the login state and whether cloudflared is found, then starts the
    // agent when its switch and auto start are on.
    QCoro::Task<> init();

    QCoro::Task<> setEnabled(bool on);
    QCoro::Task<> setWorkingDir(QString folder);
    QCoro::Task<> setWholeMachine(bool on);
    QCoro::Task<> setAutoStart(bool on);
    QCoro::Task<> setRemoteEnabled(bool on);
    QCoro::Task<> resetFixedLink();
    QCoro::Task<> installCloudflared();
    QCoro::Task<> login();
    void cancelLogin();

    // Ends what the controller runs besides the bridge: the login poll and process and the tunnel.
    void dispose();

Q_SIGNALS:
    void stateChanged();

private:
    void update(const std::function<void(LocalAgentState &)> &change);
    std::optional<QString> effectiveWorkingDir() const;
    QCoro::Task<> startBridge(QString folder, bool reset = false);
    QCoro::Task<> startRemoteLink(std::optional<AgentProvision> provision, std::optional<QString> message);
    QCoro::Task<> stopBridge();
    void stopTunnel();
    void ensureQuitHook();
    void pollLogin();
    void killLoginProcess();

    LocalAgentState m_state;
    LocalAgentBridge *m_bridge;
    AgentConfigTarget *m_config;
    std::shared_ptr<AgentProvisionService> m_provision;
    ClaudeCli m_cli;
    CloudflaredTunnel *m_tunnel;
    QPointer<QProcess> m_loginProcess;
    Timer m_loginPoll;
    int m_pollCount = 0;
    quint64 m_pollGeneration = 0;
    bool m_pollQueryRunning = false;
    quint64 m_quitHook = 0;
};

} // namespace kv::assistant
