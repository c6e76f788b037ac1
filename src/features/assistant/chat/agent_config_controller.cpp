/*
 * Keeps the assistant's URL and token as one in-memory state backed by two stores, preferences and
 * the secret store. Loading fills that state once from both stores, while saving replaces it first
 * and writes afterwards. The two paths meet in a counter of saves, which a load checks on both
 * sides of its wait so that stored values cannot overwrite given ones.
 */
#include "features/assistant/chat/agent_config_controller.h"

#include "services/accounts/saved_accounts_service.h"
#include "services/accounts/secret_store.h"
#include "utils/log.h"

#include <QPointer>
#include <QSettings>

namespace kv::assistant {

AgentConfigController::AgentConfigController(QString secretService, QObject *parent)
    : QObject(parent), m_service(secretService.isEmpty() ? SavedAccountsService::storeService() : secretService)
{
}

void AgentConfigController::setState(AgentConfig next)
{
    // Config and generation are both in place before the signal, so a directly connected listener
    // reads a matching pair.
    m_config = std::move(next);
    ++m_generation;
    Q_EMIT configChanged();
}

QCoro::Task<> AgentConfigController::load()
{
    const QPointer<AgentConfigController> self = this;
    // A configuration given before or during the read stands.
    if (m_sets != 0)
        co_return;
    std::optional<QString> url;
    std::optional<QString> token;
    {
        QSettings prefs;
        if (prefs.status() != QSettings::NoError) {
            logLine(u"[agent] ", QStringLiteral("đọc cấu hình cục bộ thất bại: preferences"));
        } else if (prefs.contains(kUrlKey)) {
            url = prefs.value(kUrlKey).toString();
        }
    }
    const SecretStore store(m_service);
    const QString key = kTokenKey;
    QCoro::Task<Result<std::optional<QString>>> reading = store.read(key);
    Result<std::optional<QString>> read = co_await std::move(reading);
    // The controller may have been destroyed during the wait; no member may be touched before this
    // check.
    if (!self)
        co_return;
    if (!read)
        logLine(u"[agent] ", QStringLiteral("đọc cấu hình cục bộ thất bại: ") + read.error().toString());
    else
        token = read.value();
    if (m_sets != 0)
        co_return;
    // One stored value is enough to pass: a URL without a token still becomes the state, though
    // configured() stays false.
    if ((!url || url->isEmpty()) && (!token || token->isEmpty()))
        co_return;
    setState(AgentConfig{url, token});
}

QCoro::Task<bool> AgentConfigController::save(QString url, QString token)
{
    const QPointer<AgentConfigController> self = this;
    // Counted before the first suspension, so a load waiting on the secret store sees it and drops
    // its result.
    ++m_sets;
    const QString u = url.trimmed();
    const QString t = token.trimmed();
    setState(AgentConfig{u, t});
    {
        QSettings prefs;
        prefs.setValue(kUrlKey, u);
        prefs.sync();
        if (prefs.status() != QSettings::NoError) {
            logLine(u"[agent] ", QStringLiteral("ghi cấu hình cục bộ thất bại: preferences"));
            // The token is not written after a failed URL write, but the new state stays in force
            // for the run.
            co_return false;
        }
    }
    const SecretStore store(m_service);
    const QString key = kTokenKey;
    QCoro::Task<Result<void>> writing = store.write(key, t);
    Result<void> written = co_await std::move(writing);
    if (!written) {
        logLine(u"[agent] ", QStringLiteral("ghi cấu hình cục bộ thất bại: ") + written.error().toString());
        co_return false;
    }
    Q_UNUSED(self);
    co_return true;
}

QCoro::Task<> AgentConfigController::setConfig(QString url, QString token)
{
    QCoro::Task<bool> saving = save(std::move(url), std::move(token));
    co_await std::move(saving);
}

} // namespace kv::assistant
