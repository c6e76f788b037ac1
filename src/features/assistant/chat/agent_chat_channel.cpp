/*
 * Adapts the bridge client to the channel interface that the chat controller uses. The factory
 * builds one adapter per URL and token, and the adapter forwards calls to the service it owns.
 * Stream signals become plain callbacks, and the caller holds the stream only as a QObject.
 */
#include "features/assistant/chat/agent_chat_channel.h"

#include "features/assistant/client/agent_channel_service.h"

namespace kv::assistant {

namespace {

class BridgeChannel final : public AgentChatChannel
{
public:
    BridgeChannel(const QString &url, const QString &token) : m_service(url, token) {}

    QObject *openEvents(qint64 since, OnEvent onEvent, OnEnded onEnded, QObject *parent) override
    {
        AgentEventStream *stream = m_service.events(since, parent);
        // The stream is also the context object, so deleting it drops both connections and with
        // them the captured callbacks.
        QObject::connect(stream, &AgentEventStream::eventArrived, stream,
                         [onEvent = std::move(onEvent)](const AgentEvent &e) { onEvent(e); });
        QObject::connect(stream, &AgentEventStream::ended, stream,
                         [onEnded = std::move(onEnded)](const std::optional<Error> &e) { onEnded(e); });
        return stream;
    }

    QCoro::Task<Result<void>> send(QString text, QString conv, std::optional<QByteArray> imageBytes,
                                   QString imageName, bool resume) override
    {
        // The task is a named local because a temporary inside co_await is the pattern
        // last_sign_in.cpp warns about for GCC 12.
        QCoro::Task<Result<void>> sending = m_service.send(text, conv, imageBytes, imageName, resume);
        co_return co_await std::move(sending);
    }

    QCoro::Task<Result<void>> respondPermission(QString requestId, bool allow) override
    {
        QCoro::Task<Result<void>> answering = m_service.respondPermission(requestId, allow);
        co_return co_await std::move(answering);
    }

    QString fileUrl(const QString &id) const override { return m_service.fileUrl(id); }

private:
    AgentChannelService m_service;
};

} // namespace

AgentChannelFactory bridgeChannelFactory()
{
    return [](const QString &url, const QString &token) -> std::shared_ptr<AgentChatChannel> {
        // Stray blanks around a pasted URL or token would otherwise become part of the requests.
        return std::make_shared<BridgeChannel>(url.trimmed(), token.trimmed());
    };
}

} // namespace kv::assistant
