#pragma once

#include "features/assistant/client/agent_events.h"
#include "utils/result.h"

#include <QByteArray>
#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>

namespace kv::assistant {

// What the chat needs of a bridge: the event stream, messages, permission answers and file addresses.
// The bridge client serves it; tests script it.
class AgentChatChannel
{
public:
    virtual ~AgentChatChannel() = default;

    using OnEvent = std::function<void(const AgentEvent &)>;
    // An empty error: the server ended the stream. A refusal carries kind Http with its status.
    using OnEnded = std::function<void(const std::optional<Error> &)>;
    // Opens the stream from `since`; the returned object belongs to `parent` and deleting it closes the
    // stream without a call to `onEnded`.
    virtual QObject *openEvents(qint64 since, OnEvent onEvent, OnEnded onEnded, QObject *parent) = 0;
    virtual QCoro::Task<Result<void>> send(QString text, QString conv, std::optional<QByteArray> imageBytes,
                                           QString imageName, bool resume) = 0;
    virtual QCoro::Task<Result<void>> respondPermission(QString requestId, bool allow) = 0;
    virtual QString fileUrl(const QString &id) const = 0;
};

// Makes the channel of a configuration (URL and token, trimmed).
using AgentChannelFactory = std::function<std::shared_ptr<AgentChatChannel>(const QString &url, const QString &token)>;

// The bridge client as a channel.
AgentChannelFactory bridgeChannelFactory();

} // namespace kv::assistant
