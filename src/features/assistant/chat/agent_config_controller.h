#pragma once

#include "features/assistant/chat/agent_records.h"
#include "features/assistant/controller/agent_config_target.h"

#include <QObject>

#include <QCoro/QCoroTask>

namespace kv::assistant {

// Holds the assistant's configuration for the run: the URL in the preference "agent_url", the token in
// the OS secret store under "agent_token". Starts empty, reads the stored values once (a read that
// starts or finishes after a setConfig is dropped: the given values stand), and makes every setConfig
// a new state, even with the same texts, so the chat starts over.
class AgentConfigController final : public QObject, public AgentConfigTarget
{
    Q_OBJECT
    Q_PROPERTY(QString url READ url NOTIFY configChanged)
    Q_PROPERTY(QString token READ token NOTIFY configChanged)
    Q_PROPERTY(bool configured READ configured NOTIFY configChanged)
public:
    static inline const QString kUrlKey = QStringLiteral("agent_url");
    static inline const QString kTokenKey = QStringLiteral("agent_token");

    // `secretService`: the secret store's service name (the accounts' one when empty).
    explicit AgentConfigController(QString secretService = {}, QObject *parent = nullptr);

    const AgentConfig &config() const { return m_config; }
    QString url() const { return m_config.url.value_or(QString()); }
    QString token() const { return m_config.token.value_or(QString()); }
    bool configured() const { return m_config.isConfigured(); }
    // Counts the states this holder has had (each one rebuilds the chat).
    quint64 generation() const { return m_generation; }

    // Reads the stored values; finishes without changing anything when nothing usable is stored.
    QCoro::Task<> load();
    // Trims both, makes them the state at once, then stores them. True when both writes succeeded.
    QCoro::Task<bool> save(QString url, QString token);
    QCoro::Task<> setConfig(QString url, QString token) override;
    QString currentUrl() const override { return url(); }

Q_SIGNALS:
    void configChanged();

private:
    void setState(AgentConfig next);

    QString m_service;
    AgentConfig m_config;
    quint64 m_generation = 0;
    quint64 m_sets = 0;
};

} // namespace kv::assistant
