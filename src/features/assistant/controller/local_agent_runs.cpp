// The local agent controller's bridge starts and stops, its phone link and the agent's login.
#include "features/assistant/controller/local_agent_controller.h"

namespace kv::assistant {

// Also serves as a restart when the folder or the remote setting changes. The order is
// provisioning, bridge, configuration, login state, then the phone link, since each needs a result
// of an earlier step or a running bridge. Parameters are taken by value because the coroutine can
// outlive the caller's variables.
QCoro::Task<> LocalAgentController::startBridge(QString folder, bool reset)
{
    const QPointer<LocalAgentController> self = this;
    // Without the agent program a running bridge could only answer every message with a failure.
    const bool hasAgentProgram = m_cli.isInstalled();
    update([hasAgentProgram](LocalAgentState &s) {
        s.hasAgentProgram = hasAgentProgram;
        s.busy = hasAgentProgram;
        s.error.reset();
    });
    if (!hasAgentProgram)
        co_return;
    // Registered before the bridge can start, so that quitting at any later point finds the hook
    // in place.
    ensureQuitHook();
    std::optional<AgentProvision> provision;
    std::optional<QString> message;
    if (m_state.remoteEnabled) {
        // The local copy keeps the service alive if the controller is deleted during the wait.
        const std::shared_ptr<AgentProvisionService> service = m_provision;
        QCoro::Task<AgentProvisionResult> call = service->provision(reset);
        const AgentProvisionResult r = co_await std::move(call);
        if (!self)
            co_return;
        if (const auto *p = std::get_if<AgentProvision>(&r))
            provision = *p;
        else
            message = std::get<AgentProvisionFailure>(r).message; // not fatal: a quick tunnel serves instead
    }
    // With provisioning, the bridge takes the provisioned token; without it, no token is given.
    // Either way the configuration below gets the token that the start returned.
    const Result<LocalAgentBridge::Started> started
        = m_bridge->start(provision ? std::optional<QString>(provision->bridgeToken) : std::nullopt, folder);
    if (!started.ok()) {
        update([&](LocalAgentState &s) {
            s.running = false;
            s.busy = false;
            s.error = QStringLiteral("Không bật được Agent: ") + started.error().message;
        });
        co_return;
    }
    QCoro::Task<> configured = m_config->setConfig(started.value().url, started.value().token);
    co_await std::move(configured);
    if (!self)
        co_return;
    const ClaudeAuthStatus auth = co_await m_cli.authStatus();
    if (!self)
        co_return;
    // The agent counts as running only once the configuration points at it and the login state is
    // known.
    update([&](LocalAgentState &s) {
        s.running = true;
        s.busy = false;
        s.auth = auth;
    });
    // Read again after the waits: if remote was switched off meanwhile, no link is opened.
    if (m_state.remoteEnabled) {
        QCoro::Task<> link = startRemoteLink(provision, message);
        co_await std::move(link);
    }
}

// Tries the named tunnel when there is provisioning and falls back to a quick one. The message
// says why provisioning failed, if it did.
QCoro::Task<> LocalAgentController::startRemoteLink(std::optional<AgentProvision> provision, std::optional<QString> message)
{
    const QPointer<LocalAgentController> self = this;
    const std::optional<int> port = m_bridge->port();
    if (!port) {
        update([](LocalAgentState &s) { s.remoteError = QStringLiteral("Bật Agent trước đã."); });
        co_return;
    }
    update([](LocalAgentState &s) {
        s.remoteBusy = true;
        s.remoteError.reset();
    });
    if (provision) {
        QCoro::Task<Result<QString>> start = m_tunnel->startNamed(provision->accountTag, provision->hostname, *port,
                                                                  provision->tunnelId, provision->tunnelSecret);
        const Result<QString> named = co_await std::move(start);
        if (!self)
            co_return;
        if (named.ok()) {
            update([&](LocalAgentState &s) {
                s.remoteUrl = named.value();
                s.fixedLink = true;
                s.remoteBusy = false;
                s.remoteError.reset();
            });
            co_return;
        }
        // Not the end: control goes on to the quick tunnel, and this reason is shown next to its
        // link.
        message = QStringLiteral("Không chạy được link cố định: ") + named.error().message;
    }
    const Result<QString> quick = co_await m_tunnel->start(*port);
    if (!self)
        co_return;
    if (quick.ok()) {
        // A working link and a remoteError can be set together here; the text then tells the user
        // that the link is temporary and why.
        update([&](LocalAgentState &s) {
            s.remoteUrl = quick.value();
            s.fixedLink = false;
            s.remoteBusy = false;
            if (message)
                s.remoteError = QStringLiteral("Đang dùng link TẠM (đổi mỗi lần bật). ") + *message;
            else
                s.remoteError.reset();
        });
        co_return;
    }
    update([&](LocalAgentState &s) {
        s.remoteBusy = false;
        s.remoteUrl.reset();
        s.fixedLink = false;
        // An earlier reason, from provisioning or the named tunnel, takes precedence; the quick
        // tunnel's own error shows only when there is none.
        s.remoteError = message ? *message : QStringLiteral("Không tạo được link từ xa: ") + quick.error().message;
    });
}

void LocalAgentController::stopTunnel()
{
    m_tunnel->stop();
    update([](LocalAgentState &s) {
        s.remoteUrl.reset();
        s.fixedLink = false;
    });
}

QCoro::Task<> LocalAgentController::stopBridge()
{
    const QPointer<LocalAgentController> self = this;
    // The way in from outside closes first, so no public link is left pointing at a stopped
    // bridge.
    stopTunnel();
    // Read before the stop, because the comparison below needs the address the bridge was serving.
    const std::optional<QString> url = m_bridge->baseUrl();
    m_bridge->stop();
    // A server the user entered by hand stays; only this bridge's address is cleared.
    if (url && m_config->currentUrl() == *url) {
        QCoro::Task<> cleared = m_config->setConfig(QString(), QString());
        co_await std::move(cleared);
    }
    if (self)
        update([](LocalAgentState &s) { s.running = false; });
}

// Clears the pointer and cuts the signal connections before the kill, so the dying process cannot
// call back. The wait blocks the calling thread for up to one second.
void LocalAgentController::killLoginProcess()
{
    if (QProcess *p = m_loginProcess.data()) {
        m_loginProcess.clear();
        p->disconnect();
        p->kill();
        p->waitForFinished(1000);
        p->deleteLater();
    }
}

// Returns at once after starting the process; the outcome comes from polling. The busy flag stays
// set meanwhile, which turns away a second login, and startBridge() sets it too, so no login
// begins during a start.
QCoro::Task<> LocalAgentController::login()
{
    if (m_state.busy)
        co_return;
    update([](LocalAgentState &s) {
        s.busy = true;
        s.loginUrl.reset();
        s.error.reset();
    });
    // A login that ran out of time leaves its process behind, so a new attempt has to end it
    // first.
    killLoginProcess();
    const QPointer<LocalAgentController> self = this;
    QString error;
    QProcess *process = m_cli.startLogin(
        [self](const QString &url) {
            if (self)
                self->update([&](LocalAgentState &s) { s.loginUrl = url; });
        },
        &error);
    if (!process) {
        update([&](LocalAgentState &s) {
            s.busy = false;
            s.error = QStringLiteral("Không mở được đăng nhập: ") + error;
        });
        co_return;
    }
    process->setParent(this);
    m_loginProcess = process;
    // A fresh count gives this attempt the full time, and the new generation makes answers to an
    // earlier attempt's queries stale.
    m_pollCount = 0;
    ++m_pollGeneration;
    m_pollQueryRunning = false;
    m_loginPoll.startPeriodic(kLoginPollMs, [this] { pollLogin(); });
}

void LocalAgentController::pollLogin()
{
    ++m_pollCount;
    const auto giveUpIfLate = [this] {
        // With a limit of 90 and a tick every 2000 ms, tick 90 still goes on and tick 91 gives up,
        // after about three minutes.
        if (m_pollCount <= kLoginPollLimit)
            return false;
        ++m_pollGeneration;
        m_loginPoll.stop();
        update([](LocalAgentState &s) {
            s.busy = false;
            s.error = QStringLiteral("Hết thời gian chờ đăng nhập. Thử lại.");
        });
        return true;
    };
    // One query at a time: a tick while the last one still runs only counts.
    if (m_pollQueryRunning) {
        giveUpIfLate();
        return;
    }
    m_pollQueryRunning = true;
    const quint64 generation = m_pollGeneration;
    const QPointer<LocalAgentController> self = this;
    // The lambda captures nothing and takes its values as parameters, which are copied into the
    // coroutine frame; captures would die with the temporary lambda at the first wait.
    // giveUpIfLate holds a bare this, so it may be called only after self was tested.
    [](QPointer<LocalAgentController> self, quint64 generation, ClaudeCli cli,
       std::function<bool()> giveUpIfLate) -> QCoro::Task<> {
        const ClaudeAuthStatus auth = co_await cli.authStatus();
        if (!self)
            co_return;
        self->m_pollQueryRunning = false;
        // The login was cancelled, timed out, disposed of or restarted while the query ran, so its
        // answer no longer counts.
        if (generation != self->m_pollGeneration)
            co_return;
        if (auth.isSubscription()) {
            // Ends the polling before the state changes, so no later tick or answer can report a
            // timeout over the success.
            ++self->m_pollGeneration;
            self->m_loginPoll.stop();
            self->killLoginProcess();
            self->update([&](LocalAgentState &s) {
                s.auth = auth;
                s.busy = false;
                s.loginUrl.reset();
                s.error.reset();
            });
            if (self->m_state.enabled && !self->m_state.running && self->m_state.workingDir
                && !self->m_state.workingDir->isEmpty()) {
                QCoro::Task<> start = self->startBridge(*self->m_state.workingDir);
                co_await std::move(start);
            }
            co_return;
        }
        // Tested only after a query without success, so a login seen by the last late query still
        // counts.
        giveUpIfLate();
    }(self, generation, m_cli, giveUpIfLate);
}

// The new generation discards a query still in flight, so its answer cannot change the state after
// the cancel. The auth value stays as last read.
void LocalAgentController::cancelLogin()
{
    ++m_pollGeneration;
    m_loginPoll.stop();
    killLoginProcess();
    update([](LocalAgentState &s) {
        s.busy = false;
        s.loginUrl.reset();
    });
}

} // namespace kv::assistant
