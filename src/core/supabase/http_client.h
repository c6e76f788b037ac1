#pragma once

#include "utils/result.h"

#include <QByteArray>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPair>
#include <QPointer>
#include <QSet>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

class QNetworkReply;

namespace kv::supabase {

using HttpHeaders = QList<QPair<QByteArray, QByteArray>>;

// Lets the one who sends a request and the client that carries it talk while it is in flight: the
// sender may abort it, the client reports when the status line and headers have arrived.
class HttpRequestControl
{
public:
    void abort();
    bool isAborted() const { return m_aborted; }
    // Called by the client once; runs fn at once if already aborted.
    void setAbortHandler(std::function<void()> fn);

    void markHeadersReceived();
    bool headersReceived() const { return m_headers; }
    void setHeadersHandler(std::function<void()> fn) { m_onHeaders = std::move(fn); }

private:
    bool m_aborted = false;
    bool m_headers = false;
    std::function<void()> m_onAbort;
    std::function<void()> m_onHeaders;
};

struct HttpRequest
{
    QByteArray method = "GET";
    QUrl url;
    HttpHeaders headers;
    QByteArray body;
    // Optional: set by a wrapping client that needs to abort the request or watch its headers.
    std::shared_ptr<HttpRequestControl> control;

    QByteArray header(const QByteArray &name) const;
    void setHeader(const QByteArray &name, const QByteArray &value);
};

// A complete answer. Any HTTP status is an answer, not an error, at this layer.
struct HttpResponse
{
    int status = 0;
    HttpHeaders headers;
    QByteArray body;

    // The first header of that name (case-insensitive), or an empty array.
    QByteArray header(const QByteArray &name) const;
    bool isSuccess() const { return status >= 200 && status < 300; }
};

class HttpClient
{
public:
    virtual ~HttpClient() = default;
    // Never throws. Connection, socket and abort failures come back as Error::Kind::Network.
    virtual QCoro::Task<Result<HttpResponse>> send(HttpRequest request) = 0;
    // Stops the client: requests in flight are aborted.
    virtual void close() {}
    // The connections kept open for reuse are dead or suspect (a time-out, a lost link, a wake from
    // sleep): later requests open fresh ones. Requests in flight carry on.
    virtual void dropConnections() {}
};

// Sends through a QNetworkAccessManager on the thread that creates it (the UI thread).
class PlainHttpClient final : public QObject, public HttpClient
{
    Q_OBJECT
public:
    explicit PlainHttpClient(QObject *parent = nullptr);
    ~PlainHttpClient() override;

    QCoro::Task<Result<HttpResponse>> send(HttpRequest request) override;
    void close() override;
    void dropConnections() override;

private:
    QNetworkAccessManager *newManager();
    void releaseRetired();

    QNetworkAccessManager *m_nam = nullptr;
    QList<QNetworkAccessManager *> m_retired; // dropped, kept until their last request ends
    QSet<QNetworkReply *> m_inFlight;
};

} // namespace kv::supabase
