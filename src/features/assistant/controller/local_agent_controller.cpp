/*
 * Carries the user-facing switches of the local agent: a setter saves its preference, changes the
 * state through update(), and then starts or stops the bridge where the change calls for it.
 * Listeners learn of changes through stateChanged alone. Because the methods are coroutines, the
 * controller can be deleted while one is suspended, so a QPointer to it is tested before members
 * are used after a wait. Closing down has two parts: dispose() ends the login and the tunnel,
 * while the quit hook also stops the bridge.
 */
#include "features/assistant/controller/local_agent_controller.h"

#include "providers/before_quit_hooks.h"

#include <QSettings>

namespace kv::assistant {

namespace {

// A folder can be absent (never saved) or saved as an empty string; neither may reach
// startBridge().
bool usable(const std::optional<QString> &folder)
{
    return folder && !folder->isEmpty();
}

std::optional<QString> homeDir()
{
    const QString home = qEnvironmentVariable("HOME");
    return home.isEmpty() ? std::nullopt : std::optional<QString>(home);
}

} // namespace

LocalAgentController::LocalAgentController() : LocalAgentController(Parts{}) {}

// Null parts fall back to the process-wide or default objects. The bridge and the configuration
// are held as bare pointers and must outlive the controller, while the tunnel is its child object.
LocalAgentController::LocalAgentController(Parts parts, QObject *parent)
    : QObject(parent),
      m_bridge(parts.bridge ? parts.bridge : &LocalAgentBridge::instance()),
      m_config(parts.config ? parts.config : &agentConfigTarget()),
      m_provision(parts.provision ? parts.provision : std::make_shared<AgentProvisionService>()),
      m_cli(ClaudeCli::resolveExecutable()),
      m_tunnel(new CloudflaredTunnel(parts.tunnelFiles, this))
{
    // A link that stops answering is not shown as if it still did: the switch opens a new one.
    connect(m_tunnel, &CloudflaredTunnel::ended, this, [this](const QString &reason) {
        update([&](LocalAgentState &s) {
            s.remoteUrl.reset();
            s.fixedLink = false;
            s.remoteError = kLinkEndedPrefix + reason + kLinkEndedSuffix;
        });
    });
}

// The hook is removed here so that none stays registered for a dead controller. An id of 0 means
// none was added.
LocalAgentController::~LocalAgentController()
{
    dispose();
    if (m_quitHook)
        BeforeQuitHooks::remove(m_quitHook);
}

// Raising the generation makes a login query still in flight drop its answer. The bridge is left
// running. The destructor calls this again after an earlier disposal, so each step must bear being
// repeated.
void LocalAgentController::dispose()
{
    ++m_pollGeneration;
    m_loginPoll.stop();
    killLoginProcess();
    m_tunnel->stop();
}

// The change works on a copy, and an unchanged result emits nothing, so callers may set fields
// without checking them first. m_state is already the new value when listeners run.
void LocalAgentController::update(const std::function<void(LocalAgentState &)> &change)
{
    LocalAgentState next = m_state;
    change(next);
    if (next == m_state)
        return;
    m_state = std::move(next);
    Q_EMIT stateChanged();
}

// Whole-machine mode uses the home folder and ignores the chosen one, which stays in the state for
// when the mode is switched off.
std::optional<QString> LocalAgentController::effectiveWorkingDir() const
{
    return m_state.wholeMachine ? homeDir() : m_state.workingDir;
}

QCoro::Task<> LocalAgentController::init()
{
    const QPointer<LocalAgentController> self = this;
    QSettings settings;
    const bool autoStart = settings.value(kAutoStartKey, false).toBool();
    // A saved switch counts only with auto start: otherwise the agent waits for the user.
    const bool enabled = settings.value(kEnabledKey, false).toBool() && autoStart;
    const QVariant wd = settings.value(kWorkingDirKey);
    const std::optional<QString> workingDir = wd.isValid() ? std::optional<QString>(wd.toString()) : std::nullopt;
    const bool remote = settings.value(kRemoteKey, false).toBool();
    const bool wholeMachine = settings.value(kWholeMachineKey, false).toBool();
    // The settings are read before this wait and applied together after it, so listeners see one
    // change rather than several partial ones.
    const ClaudeAuthStatus auth = co_await m_cli.authStatus();
    if (!self)
        co_return;
    const bool hasCloudflared = CloudflaredTunnel::isAvailable();
    const bool hasAgentProgram = m_cli.isInstalled();
    update([&](LocalAgentState &s) {
        s.hasAgentProgram = hasAgentProgram;
        s.initializing = false;
        s.wholeMachine = wholeMachine;
        s.autoStart = autoStart;
        s.enabled = enabled;
        s.workingDir = workingDir;
        s.auth = auth;
        s.remoteEnabled = remote;
        s.hasCloudflared = hasCloudflared;
    });
    // Has to follow the update above, because it reads wholeMachine and workingDir from the state.
    const std::optional<QString> folder = effectiveWorkingDir();
    if (enabled && usable(folder)) {
        QCoro::Task<> start = startBridge(*folder);
        co_await std::move(start);
    }
}

// The switch is saved before anything starts, so it stays on even when no folder is usable; in
// that case just the error is set and no bridge starts.
QCoro::Task<> LocalAgentController::setEnabled(bool on)
{
    QSettings().setValue(kEnabledKey, on);
    update([&](LocalAgentState &s) {
        s.enabled = on;
        s.error.reset();
    });
    if (!on) {
        co_await stopBridge();
        co_return;
    }
    const std::optional<QString> folder = effectiveWorkingDir();
    if (usable(folder)) {
        QCoro::Task<> start = startBridge(*folder);
        co_await std::move(start);
    } else {
        update([](LocalAgentState &s) { s.error = QStringLiteral("Hãy chọn thư mục làm việc, hoặc bật \"Toàn máy\"."); });
    }
}

QCoro::Task<> LocalAgentController::setWorkingDir(QString folder)
{
    QSettings().setValue(kWorkingDirKey, folder);
    update([&](LocalAgentState &s) {
        s.workingDir = folder;
        s.error.reset();
    });
    // Only a running bridge is started again with the new folder; otherwise the choice is just
    // saved.
    if (m_state.running) {
        QCoro::Task<> start = startBridge(folder);
        co_await std::move(start);
    }
}

QCoro::Task<> LocalAgentController::setWholeMachine(bool on)
{
    QSettings().setValue(kWholeMachineKey, on);
    update([&](LocalAgentState &s) {
        s.wholeMachine = on;
        s.error.reset();
    });
    const std::optional<QString> folder = effectiveWorkingDir();
    if (m_state.running && usable(folder)) {
        QCoro::Task<> start = startBridge(*folder);
        co_await std::move(start);
    }
}

// Affects the next init() only: a bridge that is running or stopped now stays so.
QCoro::Task<> LocalAgentController::setAutoStart(bool on)
{
    QSettings().setValue(kAutoStartKey, on);
    update([&](LocalAgentState &s) { s.autoStart = on; });
    co_return;
}

QCoro::Task<> LocalAgentController::setRemoteEnabled(bool on)
{
    QSettings().setValue(kRemoteKey, on);
    update([&](LocalAgentState &s) {
        s.remoteEnabled = on;
        s.remoteError.reset();
    });
    if (!on) {
        // The bridge keeps running with its token; only the way in from outside closes.
        stopTunnel();
        co_return;
    }
    if (!m_state.running) {
        update([](LocalAgentState &s) { s.remoteError = QStringLiteral("Bật Agent trước đã."); });
        co_return;
    }
    const bool available = CloudflaredTunnel::isAvailable();
    update([&](LocalAgentState &s) { s.hasCloudflared = available; });
    const std::optional<QString> folder = effectiveWorkingDir();
    // The whole bridge start is repeated, not just the tunnel: startBridge() asks for provisioning
    // only while remote is on, and the bridge must be started with the token that comes with it.
    if (available && usable(folder)) {
        QCoro::Task<> start = startBridge(*folder);
        co_await std::move(start);
    } else if (available) {
        update([](LocalAgentState &s) { s.remoteError = QStringLiteral("Chưa chọn thư mục làm việc."); });
    } else {
        update([](LocalAgentState &s) {
            s.remoteError = QStringLiteral("Chưa có cloudflared trên máy. Bấm \"Cài cloudflared\" rồi thử lại.");
        });
    }
}

QCoro::Task<> LocalAgentController::resetFixedLink()
{
    if (!m_state.remoteEnabled)
        co_return;
    const std::optional<QString> folder = effectiveWorkingDir();
    if (usable(folder)) {
        // The true is passed on to the provisioning call as its reset argument; the rest is an
        // ordinary start.
        QCoro::Task<> start = startBridge(*folder, true);
        co_await std::move(start);
    } else {
        update([](LocalAgentState &s) { s.remoteError = QStringLiteral("Chưa chọn thư mục làm việc."); });
    }
}

QCoro::Task<> LocalAgentController::installCloudflared()
{
    update([](LocalAgentState &s) {
        s.remoteBusy = true;
        s.remoteError.reset();
    });
    // The call returns an Error in every case, so its message is always shown to the user.
    const Error instruction = CloudflaredTunnel::install();
    update([&](LocalAgentState &s) {
        s.remoteBusy = false;
        s.remoteError = QStringLiteral("Cài cloudflared lỗi: ") + instruction.message;
    });
    co_return;
}

void LocalAgentController::ensureQuitHook()
{
    if (m_quitHook)
        return;
    const QPointer<LocalAgentController> self = this;
    LocalAgentBridge *bridge = m_bridge;
    // The bridge pointer is captured on its own, so the hook can stop the bridge even when the
    // controller is gone.
    m_quitHook = BeforeQuitHooks::add([self, bridge]() -> QCoro::Task<> {
        if (self)
            self->m_tunnel->stop();
        bridge->stop();
        co_return;
    });
}

} // namespace kv::assistant
