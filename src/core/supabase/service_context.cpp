#include "supabase/service_context.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace kv::supabase {

QString ServiceContext::bearerToken() const
{
    const QString token = accessToken ? accessToken() : QString();
    return token.isEmpty() ? anonKey : token;
}

QUrl ServiceContext::endpoint(const QByteArray &encodedPathAndQuery) const
{
    QByteArray base = baseUrl.toEncoded(QUrl::RemoveQuery | QUrl::RemoveFragment);
    while (base.endsWith('/'))
        base.chop(1);
    return QUrl::fromEncoded(base + encodedPathAndQuery, QUrl::StrictMode);
}

HttpRequest ServiceContext::request(const QByteArray &method, const QUrl &url) const
{
    HttpRequest r;
    r.method = method;
    r.url = url;
    r.setHeader("apikey", anonKey.toUtf8());
    r.setHeader("Authorization", "Bearer " + bearerToken().toUtf8());
    return r;
}

QByteArray encodePathSegment(const QString &segment)
{
    return QUrl::toPercentEncoding(segment);
}

Result<QJsonValue> parseJsonBody(const QByteArray &body)
{
    if (body.trimmed().isEmpty())
        return QJsonValue();
    QJsonParseError err{};
    const QJsonDocument doc = QJsonDocument::fromJson("[" + body + "]", &err);
    if (err.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        return Error{Error::Kind::Parse, {}, QStringLiteral("invalid JSON in response"), {}, {}, 0};
    return doc.array().at(0);
}

namespace {
QString textOf(const QJsonValue &v)
{
    if (v.isString())
        return v.toString();
    if (v.isDouble())
        return QString::number(v.toInteger());
    if (v.isObject() || v.isArray())
        return QString::fromUtf8(v.isObject() ? QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact)
                                              : QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact));
    return {};
}

QString firstText(const QJsonObject &o, std::initializer_list<const char *> keys)
{
    for (const char *k : keys) {
        const QString t = textOf(o.value(QLatin1String(k)));
        if (!t.isEmpty())
            return t;
    }
    return {};
}
} // namespace

Error errorFromResponse(const HttpResponse &response)
{
    Error e;
    e.httpStatus = response.status;
    const auto parsed = parseJsonBody(response.body);
    const QJsonObject o = parsed.ok() ? parsed.value().toObject() : QJsonObject();
    const bool postgrest = o.contains(QLatin1String("code")) && o.contains(QLatin1String("message"));
    const bool gotrue = o.contains(QLatin1String("error_code")) || o.contains(QLatin1String("msg"))
                        || o.contains(QLatin1String("error_description"));
    const bool storageOrOther = o.contains(QLatin1String("error")) || o.contains(QLatin1String("message"));
    if (postgrest || gotrue || storageOrOther) {
        e.kind = Error::Kind::Backend;
        if (postgrest) {
            e.code = textOf(o.value(QLatin1String("code")));
            e.message = textOf(o.value(QLatin1String("message")));
            e.details = textOf(o.value(QLatin1String("details")));
            e.hint = textOf(o.value(QLatin1String("hint")));
        } else {
            e.code = firstText(o, {"error_code", "error"});
            if (e.code.isEmpty() && o.value(QLatin1String("code")).isString())
                e.code = o.value(QLatin1String("code")).toString();
            e.message = firstText(o, {"msg", "message", "error_description", "error"});
            e.details = textOf(o.value(QLatin1String("details")));
            e.hint = textOf(o.value(QLatin1String("hint")));
        }
        return e;
    }
    e.kind = Error::Kind::Http;
    e.message = QStringLiteral("HTTP ") + QString::number(response.status);
    return e;
}

} // namespace kv::supabase
