#include "supabase/http_client.h"

#include <QNetworkReply>
#include <QNetworkRequest>

#include <QCoro/QCoroNetworkReply>

#include <algorithm>

namespace kv::supabase {

// ---- HttpRequestControl ----

void HttpRequestControl::abort()
{
    if (m_aborted)
        return;
    m_aborted = true;
    if (auto fn = std::move(m_onAbort))
        fn();
}

void HttpRequestControl::setAbortHandler(std::function<void()> fn)
{
    if (m_aborted) {
        if (fn)
            fn();
        return;
    }
    m_onAbort = std::move(fn);
}

void HttpRequestControl::markHeadersReceived()
{
    if (m_headers)
        return;
    m_headers = true;
    if (auto fn = std::move(m_onHeaders))
        fn();
}

// ---- HttpRequest / HttpResponse ----

namespace {
QByteArray findHeader(const HttpHeaders &headers, const QByteArray &name)
{
    for (const auto &[k, v] : headers) {
        if (k.compare(name, Qt::CaseInsensitive) == 0)
            return v;
    }
    return {};
}
} // namespace

QByteArray HttpRequest::header(const QByteArray &name) const
{
    return findHeader(headers, name);
}

void HttpRequest::setHeader(const QByteArray &name, const QByteArray &value)
{
    for (auto &h : headers) {
        if (h.first.compare(name, Qt::CaseInsensitive) == 0) {
            h.second = value;
            return;
        }
    }
    headers.append({name, value});
}

QByteArray HttpResponse::header(const QByteArray &name) const
{
    return findHeader(headers, name);
}

// ---- PlainHttpClient ----

PlainHttpClient::PlainHttpClient(QObject *parent) : QObject(parent), m_nam(newManager())
{
}

PlainHttpClient::~PlainHttpClient()
{
    close();
}

QNetworkAccessManager *PlainHttpClient::newManager()
{
    auto *nam = new QNetworkAccessManager(this);
    nam->setRedirectPolicy(QNetworkRequest::NoLessSafeRedirectPolicy);
    return nam;
}

void PlainHttpClient::close()
{
    const auto replies = m_inFlight;
    for (QNetworkReply *r : replies)
        r->abort();
    m_nam->clearAccessCache();
}

void PlainHttpClient::dropConnections()
{
    // Not QNetworkAccessManager::clearConnectionCache(): in Qt 6.4 it also tears down the thread that
    // carries the requests in flight, and those then never finish. New requests go to a fresh manager;
    // the old one, with its pooled connections, goes once its last request has ended.
    m_retired.append(std::exchange(m_nam, newManager()));
    releaseRetired();
}

void PlainHttpClient::releaseRetired()
{
    for (auto it = m_retired.begin(); it != m_retired.end();) {
        QNetworkAccessManager *nam = *it;
        const bool busy = std::any_of(m_inFlight.cbegin(), m_inFlight.cend(),
                                      [nam](QNetworkReply *r) { return r->manager() == nam; });
        if (busy) {
            ++it;
        } else {
            nam->deleteLater(); // closes its connections
            it = m_retired.erase(it);
        }
    }
}

QCoro::Task<Result<HttpResponse>> PlainHttpClient::send(HttpRequest request)
{
    QPointer self(this);
    QNetworkRequest req(request.url);
    for (const auto &[name, value] : request.headers)
        req.setRawHeader(name, value);
    const QByteArray method = request.method.toUpper();

    QNetworkReply *reply = m_nam->sendCustomRequest(req, method, request.body);
    const QPointer<QNetworkReply> replyGuard(reply);
    m_inFlight.insert(reply);
    const std::shared_ptr<HttpRequestControl> control = request.control;
    if (control) {
        QPointer<QNetworkReply> guard(reply);
        control->setAbortHandler([guard] {
            if (guard && guard->isRunning())
                guard->abort();
        });
        QObject::connect(reply, &QNetworkReply::metaDataChanged, reply, [reply, control] {
            if (reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
                control->markHeadersReceived();
        });
    }

    if (reply->isRunning())
        co_await qCoro(reply).waitForFinished();
    if (control)
        control->setAbortHandler({});

    if (!self || !replyGuard) {
        if (replyGuard)
            replyGuard->deleteLater();
        co_return Error::cancelled();
    }
    m_inFlight.remove(reply);
    reply->deleteLater();
    if (!m_retired.isEmpty() && reply->manager() != m_nam)
        releaseRetired(); // deferred: the reply is read below

    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    if (!status.isValid() || reply->error() == QNetworkReply::OperationCanceledError) {
        // No HTTP answer at all: refused, reset, DNS, TLS, aborted.
        Error e = Error::network(reply->errorString());
        if (reply->error() == QNetworkReply::OperationCanceledError)
            e.message = QStringLiteral("request aborted");
        co_return e;
    }
    if (control)
        control->markHeadersReceived();

    HttpResponse response;
    response.status = status.toInt();
    for (const auto &pair : reply->rawHeaderPairs())
        response.headers.append(pair);
    response.body = reply->readAll();
    co_return response;
}

} // namespace kv::supabase
