#pragma once

#include "utils/result.h"

#include <QJsonValue>
#include <QString>

#include <QCoro/QCoroTask>

#include <variant>

namespace kv::assistant {

// The fixed link's values, issued by the backend's "provision-agent-tunnel".
struct AgentProvision
{
    QString hostname;
    QString tunnelId;
    QString tunnelSecret;
    QString accountTag;
    QString bridgeToken;
};

// Why provisioning failed, with the message to show: the backend refused the account's e-mail
// ("bad_email_format"), or anything else.
struct AgentProvisionFailure
{
    enum class Kind { BadEmail, Other };
    Kind kind = Kind::Other;
    QString message;
};

using AgentProvisionResult = std::variant<AgentProvision, AgentProvisionFailure>;

// Asks the backend for the fixed link of this user; `reset` revokes the old link and token and issues
// new ones.
class AgentProvisionService
{
public:
    static inline const QString kFunction = QStringLiteral("provision-agent-tunnel");

    virtual ~AgentProvisionService() = default;
    virtual QCoro::Task<AgentProvisionResult> provision(bool reset);

    // The function's answer (or failure) read into values or a failure with its message.
    static AgentProvisionResult readResult(const Result<QJsonValue> &answer);
};

} // namespace kv::assistant
