#pragma once

#include "supabase/http_client.h"

#include <QJsonValue>
#include <QString>
#include <QUrl>

#include <functional>
#include <memory>

namespace kv::supabase {

// What every service of the client shares: the project URL, the anon key, the HTTP client and the
// bearer token of the moment (the access token when signed in, otherwise the anon key).
struct ServiceContext
{
    QUrl baseUrl;
    QString anonKey;
    std::shared_ptr<HttpClient> http;
    std::function<QString()> accessToken; // empty result: not signed in

    QString bearerToken() const;
    // baseUrl + an already percent-encoded path (and query), e.g. "/rest/v1/messages?select=*".
    QUrl endpoint(const QByteArray &encodedPathAndQuery) const;
    // A request with the apikey and Authorization headers set.
    HttpRequest request(const QByteArray &method, const QUrl &url) const;
};

// Percent-encodes one path segment (everything but unreserved characters).
QByteArray encodePathSegment(const QString &segment);

// Parses a JSON body; unlike QJsonDocument it also accepts a top-level scalar ("ok", 3, null).
// An empty body gives Null.
Result<QJsonValue> parseJsonBody(const QByteArray &body);

// Turns a non-2xx answer into an Error: Backend when the body has the service's error shape
// (PostgREST code/message/details/hint; GoTrue error_code/error/msg/error_description; Storage
// error/message), otherwise Http with the status.
Error errorFromResponse(const HttpResponse &response);

} // namespace kv::supabase
