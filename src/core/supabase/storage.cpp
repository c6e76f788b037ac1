#include "supabase/storage.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace kv::supabase {

namespace {
QByteArray encodePath(const QString &path)
{
    QByteArrayList segments;
    for (const QString &segment : path.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        segments << encodePathSegment(segment);
    return segments.join('/');
}

QCoro::Task<Result<QJsonArray>> sendRemove(std::shared_ptr<const ServiceContext> context, HttpRequest request)
{
    const Result<HttpResponse> sent = co_await context->http->send(std::move(request));
    if (!sent.ok())
        co_return sent.error();
    if (!sent.value().isSuccess())
        co_return errorFromResponse(sent.value());
    const Result<QJsonValue> json = parseJsonBody(sent.value().body);
    if (!json.ok())
        co_return json.error();
    co_return json.value().toArray();
}

} // namespace

QUrl StorageClient::publicUrl(const QString &bucket, const QString &path) const
{
    return m_context->endpoint("/storage/v1/object/public/" + encodePathSegment(bucket) + '/' + encodePath(path));
}

QCoro::Task<Result<QJsonArray>> StorageClient::remove(const QString &bucket, const QStringList &paths) const
{
    HttpRequest r = m_context->request("DELETE", m_context->endpoint("/storage/v1/object/" + encodePathSegment(bucket)));
    r.setHeader("Content-Type", "application/json");
    r.body = QJsonDocument(QJsonObject{{QStringLiteral("prefixes"), QJsonArray::fromStringList(paths)}})
                 .toJson(QJsonDocument::Compact);
    return sendRemove(m_context, std::move(r));
}

} // namespace kv::supabase
