/*
 * Runs the settings page: it mirrors the local agent's state for display, forwards the user's
 * commands to the agent's controller, and handles the manual form. Commands do not touch the
 * mirrored state; a change comes back through the controller's stateChanged and readAgent(). The
 * form is filled once in attachTo(), then edited by hand or by pasteLink(). checkConnection() and
 * saveForm() both split a full link first and work on trimmed copies, and both test that the page
 * still exists after waiting.
 */
#include "features/assistant/chat/agent_settings_page.h"

#include "features/assistant/chat/agent_config_controller.h"
#include "features/assistant/chat/agent_providers.h"
#include "features/assistant/client/agent_channel_service.h"
#include "features/assistant/controller/local_agent_provider.h"
#include "state/provider.h"

#include <QClipboard>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QUrlQuery>

namespace kv::assistant {

namespace {

// The strings are taken by value and the service lives in the coroutine's frame, so all of them
// last until the check has finished.
QCoro::Task<bool> bridgeCheck(QString url, QString token)
{
    const AgentChannelService service(url, token);
    QCoro::Task<bool> checking = service.check();
    co_return co_await std::move(checking);
}

QString systemClipboardText()
{
    // The clipboard needs a GUI application. Under a plain QCoreApplication the cast gives null
    // and the text is empty, which parseLink() turns into none.
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    return app && QGuiApplication::clipboard() ? QGuiApplication::clipboard()->text() : QString();
}

void copyText(const QString &text)
{
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (app && QGuiApplication::clipboard())
        QGuiApplication::clipboard()->setText(text);
}

} // namespace

std::optional<AgentSettingsPage::ParsedLink> AgentSettingsPage::parseLink(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return std::nullopt;
    const QUrl url(trimmed, QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return std::nullopt;
    ParsedLink link;
    const QUrlQuery query(url);
    // A "t" without a value gives a token that is present but empty, so callers test for both. The
    // value is decoded: "a%20b" reads as "a b".
    if (query.hasQueryItem(QStringLiteral("t")))
        link.token = query.queryItemValue(QStringLiteral("t"), QUrl::FullyDecoded);
    link.base = url.scheme() + QStringLiteral("://") + url.host(QUrl::FullyEncoded);
    // Added only when the link names a port, so a default port is not spelled out. The path and
    // the rest of the query are dropped.
    if (url.port(-1) >= 0)
        link.base += QLatin1Char(':') + QString::number(url.port());
    return link;
}

AgentSettingsPage::AgentSettingsPage(QObject *parent) : QObject(parent) {}

AgentSettingsPage::~AgentSettingsPage() = default;

void AgentSettingsPage::attach(ProviderContainer *container)
{
    if (!container)
        return;
    // The shared pointers are kept as members so that both controllers live at least as long as
    // the page uses them.
    m_configHold = container->read(agentConfigProvider);
    m_agentHold = container->read(localAgentProvider);
    attachTo(m_configHold.get(), m_agentHold.get());
}

void AgentSettingsPage::attachTo(AgentConfigController *config, LocalAgentController *agent)
{
    m_config = config;
    m_agent = agent;
    if (config) {
        // Filled once: later changes do not reach fields that are open.
        m_url = config->url();
        m_token = config->token();
        Q_EMIT formChanged();
    }
    if (agent) {
        // Each call adds a connection without dropping an earlier one, so attach a given agent
        // once. The direct readAgent() below shows the present state without waiting for a change.
        connect(agent, &LocalAgentController::stateChanged, this, &AgentSettingsPage::readAgent);
        readAgent();
    }
}

void AgentSettingsPage::readAgent()
{
    if (!m_agent)
        return;
    // State and link are both copied before the signal, so a listener never sees a new state
    // beside an old link.
    m_agentState = m_agent->state();
    m_phoneLink = m_agent->phoneLink().value_or(QString());
    Q_EMIT agentChanged();
}

void AgentSettingsPage::setStateForTesting(const LocalAgentState &state, const QString &phoneLink)
{
    // Without this, the next stateChanged would overwrite the given state. With m_agent null the
    // commands do nothing either.
    if (m_agent)
        disconnect(m_agent, nullptr, this, nullptr);
    m_agent = nullptr;
    m_agentState = state;
    m_phoneLink = phoneLink;
    Q_EMIT agentChanged();
}

QString AgentSettingsPage::workingDirText() const
{
    // Comes first because whole-machine access overrides a chosen folder, even when one is still
    // set.
    if (m_agentState.wholeMachine)
        return QStringLiteral("Đang dùng TOÀN MÁY (bỏ qua chọn thư mục)");
    if (hasWorkingDir())
        return *m_agentState.workingDir;
    return QStringLiteral("Chưa chọn — Claude thao tác trong đây");
}

AgentSettingsPage::AuthView AgentSettingsPage::authView() const
{
    // The order decides the view. Until initialising ends the other fields are not consulted, and
    // a missing program hides the sign-in. While busy, the login URL tells the two waiting steps
    // apart: busy without a URL is PreparingLogin, busy with one is WaitingForBrowser.
    if (m_agentState.initializing)
        return Checking;
    if (!m_agentState.hasAgentProgram)
        return ProgramMissing;
    if (!m_agentState.busy)
        return m_agentState.needsLogin() ? NeedsLogin : LoggedIn;
    return m_agentState.loginUrl ? WaitingForBrowser : PreparingLogin;
}

QString AgentSettingsPage::authText() const
{
    const ClaudeAuthStatus &auth = m_agentState.auth;
    QString text = QStringLiteral("Đã đăng nhập Claude");
    // The closing bracket depends on the email alone. Email E with plan "pro" ends in "(E · pro)",
    // the plan alone in " · pro" without brackets.
    const bool hasEmail = auth.email && !auth.email->isEmpty();
    if (hasEmail)
        text += QStringLiteral(" (") + *auth.email;
    if (auth.subscriptionType && !auth.subscriptionType->isEmpty())
        text += QStringLiteral(" · ") + *auth.subscriptionType;
    if (hasEmail)
        text += QLatin1Char(')');
    return text;
}

void AgentSettingsPage::setUrl(const QString &url)
{
    // An unchanged value emits nothing, which keeps a two-way binding from looping.
    if (url == m_url)
        return;
    m_url = url;
    Q_EMIT formChanged();
}

void AgentSettingsPage::setToken(const QString &token)
{
    if (token == m_token)
        return;
    m_token = token;
    Q_EMIT formChanged();
}

void AgentSettingsPage::setEnabled(bool on)
{
    if (m_agent)
        m_agent->setEnabled(on);
}

void AgentSettingsPage::setWholeMachine(bool on)
{
    if (m_agent)
        m_agent->setWholeMachine(on);
}

void AgentSettingsPage::setAutoStart(bool on)
{
    if (m_agent)
        m_agent->setAutoStart(on);
}

void AgentSettingsPage::setRemoteEnabled(bool on)
{
    if (m_agent)
        m_agent->setRemoteEnabled(on);
}

void AgentSettingsPage::chooseWorkingDir(const QUrl &folder)
{
    // A folder URL that is not local gives an empty path and is ignored, leaving the present
    // folder.
    const QString path = folder.isLocalFile() ? folder.toLocalFile() : QString();
    if (m_agent && !path.isEmpty())
        m_agent->setWorkingDir(path);
}

void AgentSettingsPage::login()
{
    if (m_agent)
        m_agent->login();
}

void AgentSettingsPage::cancelLogin()
{
    if (m_agent)
        m_agent->cancelLogin();
}

void AgentSettingsPage::installCloudflared()
{
    if (m_agent)
        m_agent->installCloudflared();
}

void AgentSettingsPage::resetFixedLink()
{
    if (m_agent)
        m_agent->resetFixedLink();
}

void AgentSettingsPage::copyPhoneLink()
{
    if (m_phoneLink.isEmpty())
        return;
    copyText(m_phoneLink);
    Q_EMIT snackRequested(kLinkCopied);
}

void AgentSettingsPage::copyLoginUrl()
{
    if (!loginUrl().isEmpty())
        copyText(loginUrl());
}

void AgentSettingsPage::openUrl(const QString &url)
{
    const QUrl target(url, QUrl::StrictMode);
    const QString scheme = target.scheme().toLower();
    // Only web addresses reach the desktop. Any other scheme, or text that does not parse, shows
    // the same message as a browser that fails to open.
    const bool web = scheme == QLatin1String("https") || scheme == QLatin1String("http");
    if (!web || !QDesktopServices::openUrl(target))
        Q_EMIT snackRequested(kBrowserFailed);
}

void AgentSettingsPage::pasteLink()
{
    const QString text = m_clipboard ? m_clipboard() : systemClipboardText();
    const auto link = parseLink(text);
    // Both fields are replaced together or not at all: a link without a token leaves the form as
    // it was.
    if (!link || !link->token || link->token->isEmpty()) {
        Q_EMIT snackRequested(kBadClipboard);
        return;
    }
    m_url = link->base;
    m_token = *link->token;
    // An earlier result was for the previous address.
    m_checkResult = NotChecked;
    Q_EMIT formChanged();
}

void AgentSettingsPage::splitIfLink()
{
    // Handles a full link typed into the address field; its token replaces the one in the token
    // field. The remaining base has no "t", so a second call changes nothing.
    const auto link = parseLink(m_url);
    if (!link || !link->token || link->token->isEmpty())
        return;
    m_url = link->base;
    m_token = *link->token;
    Q_EMIT formChanged();
}

QCoro::Task<> AgentSettingsPage::checkConnection()
{
    // Must come before the empty test, since the token may be inside the address.
    splitIfLink();
    const QString url = m_url.trimmed();
    const QString token = m_token.trimmed();
    if (url.isEmpty() || token.isEmpty()) {
        Q_EMIT snackRequested(kFieldsMissing);
        co_return;
    }
    // One check at a time; a second request while one runs is dropped.
    if (m_checking)
        co_return;
    m_checking = true;
    m_checkResult = NotChecked;
    Q_EMIT formChanged();
    const QPointer<AgentSettingsPage> self = this;
    QCoro::Task<bool> checking = m_checker ? m_checker(url, token) : bridgeCheck(url, token);
    const bool ok = co_await std::move(checking);
    // The page may be closed during the wait, so no member may be touched before this test.
    if (!self)
        co_return;
    m_checking = false;
    m_checkResult = ok ? CheckSucceeded : CheckFailed;
    Q_EMIT formChanged();
}

QCoro::Task<bool> AgentSettingsPage::saveForm()
{
    splitIfLink();
    if (!m_config)
        co_return false;
    const QString url = m_url.trimmed();
    const QString token = m_token.trimmed();
    const QPointer<AgentSettingsPage> self = this;
    QCoro::Task<bool> saving = m_config->save(url, token);
    const bool ok = co_await std::move(saving);
    // The caller still learns the outcome of the save when the page is gone.
    if (!self)
        co_return ok;
    if (ok) {
        m_saved = true;
        Q_EMIT formChanged();
    }
    Q_EMIT snackRequested(ok ? kSaved : kSaveFailed);
    co_return ok;
}

} // namespace kv::assistant
