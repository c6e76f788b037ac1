#pragma once

#include "features/assistant/client/agent_events.h"
#include "utils/result.h"

#include <QByteArray>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <memory>
#include <optional>

class QNetworkAccessManager;
class QNetworkReply;

namespace kv::assistant {

// One open event stream of a bridge: delivers events as they arrive, then ends once, with an error
// when the server refused it or the connection failed. Closing it (or deleting it) ends it silently.
class AgentEventStream final : public QObject
{
    Q_OBJECT
public:
    ~AgentEventStream() override;
    void close();

Q_SIGNALS:
    void eventArrived(const kv::assistant::AgentEvent &event);
    // `error` is empty when the server ended the stream normally. A refusal has kind Http with the status.
    void ended(const std::optional<kv::Error> &error);

private:
    friend class AgentChannelService;
    AgentEventStream(QNetworkReply *reply, QObject *parent);
    void onReadyRead();
    void onFinished();

    QPointer<QNetworkReply> m_reply;
    SseEventAssembler m_assembler;
    bool m_ok = false;
    bool m_ended = false;
};

// The client side of the assistant bridge protocol, for a bridge on this machine or another: messages,
// permission answers and the event stream. Keeps no state between calls besides its two settings.
class AgentChannelService
{
public:
    static constexpr qint64 kCheckLimitMs = 12000;
    static constexpr qint64 kSendLimitMs = 30000;
    static constexpr qint64 kPermissionLimitMs = 15000;

    // `network` carries the requests (a client of its own when null).
    AgentChannelService(QString baseUrl, QString token, QNetworkAccessManager *network = nullptr);
    ~AgentChannelService();

    // The base URL trimmed, every trailing "/" removed.
    QString base() const;
    // base + path, with "t" first in the query, then the route's own parameter.
    QUrl uri(const QString &path, const std::optional<std::pair<QString, QString>> &param = std::nullopt) const;

    // True exactly when GET "/check" answers 200 within 12 s.
    QCoro::Task<bool> check() const;
    // A refusal fails with kind Http, the status and "Gửi tin thất bại"; the time limit with kind Timeout.
    QCoro::Task<Result<void>> send(QString text, QString conv = {}, std::optional<QByteArray> imageBytes = std::nullopt,
                                   QString imageName = {}, bool resume = false) const;
    QCoro::Task<Result<void>> respondPermission(QString requestId, bool allow) const;
    // Opens GET "/events" from `since`; the stream belongs to `parent`.
    AgentEventStream *events(qint64 since, QObject *parent = nullptr) const;
    QString fileUrl(const QString &id) const;

    // The MIME type for an image file name: by its lower-cased ending, "image/jpeg" for anything unknown.
    static QString mimeFromName(const QString &name);
    // The JSON body of a message.
    static QByteArray sendBody(const QString &text, const QString &conv, const std::optional<QByteArray> &imageBytes,
                               const QString &imageName, bool resume);

private:
    QCoro::Task<Result<int>> post(QUrl url, QByteArray body, qint64 limitMs) const;

    QString m_baseUrl;
    QString m_token;
    QNetworkAccessManager *m_network;
    std::shared_ptr<QNetworkAccessManager> m_ownNetwork;
};

} // namespace kv::assistant
