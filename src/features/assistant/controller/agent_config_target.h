#pragma once

#include <QString>

#include <QCoro/QCoroTask>

namespace kv::assistant {

// What the local agent needs of the assistant's configuration: point the chat at a server (URL and
// token; both empty: no server) and read the server it points at now.
class AgentConfigTarget
{
public:
    virtual ~AgentConfigTarget() = default;
    virtual QCoro::Task<> setConfig(QString url, QString token) = 0;
    virtual QString currentUrl() const = 0;
};

// Keeps the values in memory: the configuration until the assistant's own takes its place.
class MemoryAgentConfig final : public AgentConfigTarget
{
public:
    QCoro::Task<> setConfig(QString url, QString token) override;
    QString currentUrl() const override { return m_url; }
    const QString &token() const { return m_token; }

private:
    QString m_url;
    QString m_token;
};

// The configuration in force for the process (a MemoryAgentConfig unless one was installed).
AgentConfigTarget &agentConfigTarget();
// Installs a target (not owned); nullptr restores the in-memory one.
void setAgentConfigTarget(AgentConfigTarget *target);

} // namespace kv::assistant
