#include "supabase/functions.h"

#include <QJsonDocument>

namespace kv::supabase {

namespace {
QCoro::Task<Result<QJsonValue>> sendInvoke(std::shared_ptr<const ServiceContext> context, HttpRequest request)
{
    const Result<HttpResponse> sent = co_await context->http->send(std::move(request));
    if (!sent.ok())
        co_return sent.error();
    const HttpResponse &response = sent.value();
    if (!response.isSuccess())
        co_return errorFromResponse(response);
    if (response.header("Content-Type").startsWith("application/json"))
        co_return parseJsonBody(response.body);
    co_return QJsonValue(QString::fromUtf8(response.body));
}
} // namespace

QCoro::Task<Result<QJsonValue>> FunctionsClient::invoke(const QString &name, const QJsonObject &body) const
{
    HttpRequest r = m_context->request("POST", m_context->endpoint("/functions/v1/" + encodePathSegment(name)));
    r.setHeader("Content-Type", "application/json");
    r.body = QJsonDocument(body).toJson(QJsonDocument::Compact);
    return sendInvoke(m_context, std::move(r));
}

} // namespace kv::supabase
