/*
 * Turns each document, permission and directory operation into one HTTP exchange with the ERP and
 * its JSON answer into typed records. An operation builds its path segments, query and body, and
 * awaits call(), which makes the URL, fetches a token, sends the request and returns the status
 * with the parsed body. The operation then passes that answer to recordOf, listOf or nothingOf, or
 * takes the object apart itself when it wraps a list. Errors from call() pass through these
 * readers unchanged, and a successful answer of the wrong shape becomes an error there. The
 * operations share one network manager and one token getter.
 */
#include "features/documents/erp/erp_documents_service.h"

#include "config/deployment.h"
#include "services/uploads/api_service.h"
#include "services/uploads/network_transfer.h"
#include "supabase/supabase_client.h"
#include "utils/application_owned.h"
#include "utils/log.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QNetworkRequest>
#include <QPointer>
#include <QUrl>

namespace kv {

namespace {

// Used whenever there is no better text to show: an unusable base, a refused path segment, a
// transport failure or an answer of the wrong shape.
const QString kGeneric = QStringLiteral("Không kết nối được máy chủ ERP.");
const QString kSessionExpired = QStringLiteral("Phiên đăng nhập hết hạn — mở lại app để đăng nhập.");

// No client gives an empty token and not an error, so call() still sends the request, only without
// an Authorization header.
QCoro::Task<QString> defaultAccessToken()
{
    supabase::SupabaseClient *client = supabase::supabaseClient();
    if (!client)
        co_return QString();
    QString token = co_await ApiService::accessTokenOf(client->auth());
    co_return token;
}

// The base every path hangs under, or an invalid URL when the deployment's base may not be used.
QUrl apiBase()
{
    const Deployment &d = deployment();
    // StrictMode makes a malformed base invalid, where the tolerant mode would try to repair it.
    QUrl base(d.erpBaseUrl, QUrl::StrictMode);
    const bool schemeOk = base.scheme() == QLatin1String("https")
                          || (d.erpAllowHttp && base.scheme() == QLatin1String("http"));
    // A query or fragment is refused because call() extends this URL's path and adds its own
    // query. A path is allowed: a base ending in /erp leads to /erp/api/v1.
    if (!base.isValid() || !schemeOk || base.host().isEmpty() || base.hasQuery() || base.hasFragment())
        return {};
    return base;
}

// The status is that of an answer that did arrive, so this error can carry 200 together with the
// generic text.
Error wrongShape(int status)
{
    return ErpApiException::make(kGeneric, status);
}

// The lenient counterpart of objectsOf, for the bulk answers where only the number of failures is
// wanted: a missing or mistyped list counts as zero failures and does not fail the whole result.
QJsonArray listOrEmpty(const QJsonValue &v)
{
    return v.isArray() ? v.toArray() : QJsonArray();
}

// The objects of an answer that must be an array of objects (null counts as empty); none otherwise.
std::optional<QList<QJsonObject>> objectsOf(const QJsonValue &v)
{
    QList<QJsonObject> out;
    // A missing key is Undefined, for which isNull() is false, so callers that accept a missing
    // list must handle that case or turn it into null first.
    if (v.isNull())
        return out;
    if (!v.isArray())
        return std::nullopt;
    const QJsonArray a = v.toArray();
    out.reserve(a.size());
    for (const QJsonValue &e : a) {
        // One bad element rejects the whole list: [{"id":"a"}, 3] gives none, not a list of one.
        if (!e.isObject())
            return std::nullopt;
        out.append(e.toObject());
    }
    return out;
}

// Reads an answer whose body is the array itself. A JSON null body gives an empty list, but an
// empty or unparsable body is Undefined and gives an error. T needs a static fromMap.
template<typename T>
Result<QList<T>> listOf(const Result<ErpAnswer> &answer)
{
    if (!answer)
        return answer.error();
    const std::optional<QList<QJsonObject>> objects = objectsOf(answer.value().body);
    if (!objects)
        return wrongShape(answer.value().status);
    QList<T> out;
    out.reserve(objects->size());
    for (const QJsonObject &o : *objects)
        out.append(T::fromMap(o));
    return out;
}

// Stricter than listOf about null: only a JSON object is accepted, since a record filled with
// defaults would look like a real answer.
template<typename T>
Result<T> recordOf(const Result<ErpAnswer> &answer)
{
    if (!answer)
        return answer.error();
    if (!answer.value().body.isObject())
        return wrongShape(answer.value().status);
    return T::fromMap(answer.value().body.toObject());
}

// The body is ignored, so an empty answer such as a 204 counts as success.
Result<void> nothingOf(const Result<ErpAnswer> &answer)
{
    if (!answer)
        return answer.error();
    return {};
}

// The segments of a path (a function, so that no initializer list lives in a coroutine frame).
template<typename... S>
QStringList path(const S &...segments)
{
    QStringList out;
    (out.append(segments), ...);
    return out;
}

QJsonArray textArray(const QStringList &list)
{
    return QJsonArray::fromStringList(list);
}

} // namespace

Error ErpApiException::make(QString message, int httpStatus)
{
    return Error{Error::Kind::Backend, {}, std::move(message), {}, {}, httpStatus};
}

QString ErpDocumentsService::genericMessage()
{
    return kGeneric;
}

// Each level is type-checked before it is opened, so an HTML error page or an unexpected layout
// falls through to the fixed texts. With status 403, {"error":{"message":"X"}} gives X, while
// {"error":"X"} gives the generic text.
Error ErpDocumentsService::mapFailure(int httpStatus, const QByteArray &body)
{
    // Status 0 means that no answer arrived, so the body is not looked at.
    if (httpStatus > 0) {
        const QJsonDocument doc = QJsonDocument::fromJson(body);
        const QJsonValue error = doc.isObject() ? doc.object().value(QLatin1String("error")) : QJsonValue();
        const QJsonValue message = error.isObject() ? error.toObject().value(QLatin1String("message")) : QJsonValue();
        if (message.isString() && !message.toString().isEmpty())
            return ErpApiException::make(message.toString(), httpStatus);
        // Tested after the message, so the server's own text wins even for a 401.
        if (httpStatus == 401)
            return ErpApiException::make(kSessionExpired, httpStatus);
    }
    return ErpApiException::make(kGeneric, httpStatus);
}

ErpDocumentsService::ErpDocumentsService(QObject *parent) : QObject(parent), m_accessToken(defaultAccessToken)
{
    // The default for the whole manager; call() sets the same policy on its request too.
    m_nam.setRedirectPolicy(QNetworkRequest::SameOriginRedirectPolicy);
}

ErpDocumentsService *ErpDocumentsService::instance()
{
    // Created on the first call and kept for later ones; the private constructor makes this the
    // way for outside code to get the service.
    static ErpDocumentsService *service = ownedByApplication(new ErpDocumentsService);
    return service;
}

void ErpDocumentsService::setAccessTokenGetter(AccessTokenGetter getter)
{
    // An empty getter restores the default, so m_accessToken always holds a callable; calling an
    // empty std::function in call() would throw.
    m_accessToken = getter ? std::move(getter) : AccessTokenGetter(defaultAccessToken);
}

// Parameters are taken by value so that the coroutine frame owns them across its suspensions, when
// the caller's temporaries may be gone. The URL is completed before the first co_await, so a bad
// base or segment fails without asking for a token.
QCoro::Task<Result<ErpAnswer>> ErpDocumentsService::call(QByteArray method, QStringList segments, Query query,
                                                         std::optional<QJsonObject> body)
{
    QUrl url = apiBase();
    if (!url.isValid()) {
        logLine(u"[erp] ", QStringLiteral("the ERP API base is not usable (https required)"));
        co_return ErpApiException::make(kGeneric);
    }
    // The path is taken in encoded form so that escapes already in the base survive being joined
    // to encoded segments. Trailing slashes go first: /erp/ and /erp both become /erp/api/v1.
    QByteArray encodedPath = url.path(QUrl::FullyEncoded).toUtf8();
    while (encodedPath.endsWith('/'))
        encodedPath.chop(1);
    encodedPath += "/api/v1";
    for (const QString &segment : segments) {
        // An id that is empty or a dot segment would name another endpoint: refuse it unsent.
        if (segment.isEmpty() || segment == QLatin1String(".") || segment == QLatin1String(".."))
            co_return ErpApiException::make(kGeneric);
        // toPercentEncoding also escapes the slash, so an id a/b travels as the single segment
        // a%2Fb.
        encodedPath += '/' + QUrl::toPercentEncoding(segment);
    }
    // The text is already encoded, and StrictMode takes it as such; DecodedMode would escape the
    // percent signs again and turn %2F into %252F.
    url.setPath(QString::fromLatin1(encodedPath), QUrl::StrictMode);
    QByteArray rawQuery;
    for (const auto &[key, value] : query) {
        if (!rawQuery.isEmpty())
            rawQuery += '&';
        // Key and value are encoded separately, so & and = inside a value cannot split the query:
        // the value a&b is sent as a%26b.
        rawQuery += QUrl::toPercentEncoding(key) + '=' + QUrl::toPercentEncoding(value);
    }
    if (!rawQuery.isEmpty())
        url.setQuery(QString::fromLatin1(rawQuery), QUrl::StrictMode);

    // The service may be destroyed while this coroutine is suspended. The guarded pointer is
    // checked after each co_await, before any member is used again.
    QPointer self(this);
    const QString token = co_await m_accessToken();
    // Destruction is reported as a cancellation, which carries no ERP text or status.
    if (!self)
        co_return Error::cancelled();

    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::SameOriginRedirectPolicy);
    request.setTransferTimeout(kReceiveTimeoutMs);
    request.setRawHeader("Accept", "application/json");
    // With no token the header is left out altogether, not sent as a bare "Bearer ".
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());
    QByteArray bytes;
    // Only operations that pass a body get a Content-Type; the GET and DELETE calls here pass
    // none.
    if (body) {
        request.setRawHeader("Content-Type", "application/json");
        bytes = QJsonDocument(*body).toJson(QJsonDocument::Compact);
    }

    // The connect limit runs on the program's clock until the request has gone out; the receive limit
    // is the request's transfer time-out.
    Result<supabase::HttpResponse> sent =
        co_await sendRequest(m_nam, request, method, nullptr, bytes, TransferTimeouts{kConnectTimeoutMs, 0, 0});
    if (!self)
        co_return Error::cancelled();
    if (!sent) {
        // Only the path is logged, since the query can hold a search text or an email. The
        // transport detail stays in the log, and the caller gets the generic text with status 0.
        logLine(u"[erp] ", QStringLiteral("%1 %2 failed: %3")
                                           .arg(QString::fromLatin1(method), url.path(), sent.error().message));
        co_return ErpApiException::make(kGeneric);
    }
    const supabase::HttpResponse &response = sent.value();
    if (!response.isSuccess()) {
        logLine(u"[erp] ",
                QStringLiteral("%1 %2 answered %3").arg(QString::fromLatin1(method), url.path()).arg(response.status));
        co_return mapFailure(response.status, response.body);
    }
    // Undefined stands for "no usable JSON" until one of the branches below replaces it.
    ErpAnswer answer{response.status, QJsonValue::Undefined};
    // QJsonDocument holds an object or array at top level, so a bare null is recognised by its
    // text. The difference matters later: objectsOf reads null as an empty list but refuses
    // Undefined.
    if (response.body.trimmed() == "null") {
        answer.body = QJsonValue::Null;
        co_return answer;
    }
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(response.body, &parseError);
    // A parse failure is no error at this point: the body stays Undefined, so operations that need
    // no body succeed and those that need one report the wrong shape.
    if (parseError.error == QJsonParseError::NoError) {
        if (doc.isObject())
            answer.body = doc.object();
        else if (doc.isArray())
            answer.body = doc.array();
    }
    co_return answer;
}

QCoro::Task<Result<ErpActor>> ErpDocumentsService::fetchMe()
{
    Result<ErpAnswer> a = co_await call(QByteArray("GET"), path(QStringLiteral("me")));
    co_return recordOf<ErpActor>(a);
}

QCoro::Task<Result<IntegrationStatus>> ErpDocumentsService::fetchIntegrationStatus()
{
    Result<ErpAnswer> a = co_await call(QByteArray("GET"), path(QStringLiteral("integration"), QStringLiteral("status")));
    co_return recordOf<IntegrationStatus>(a);
}

QCoro::Task<Result<ErpDocumentPage>> ErpDocumentsService::fetchDocuments(QString query, int page)
{
    // The page number is sent as given, starting from the default 0. A call with "a b" and 2 sends
    // page=2&pageSize=30&q=a%20b; an empty search text leaves q out.
    Query q{{QStringLiteral("page"), QString::number(page)}, {QStringLiteral("pageSize"), QString::number(kPageSize)}};
    if (!query.isEmpty())
        q.append({QStringLiteral("q"), query});
    Result<ErpAnswer> a = co_await call(QByteArray("GET"), path(QStringLiteral("documents")), q);
    if (!a)
        co_return a.error();
    const QJsonValue body = a.value().body;
    if (!body.isObject())
        co_return wrongShape(a.value().status);
    const QJsonObject o = body.toObject();
    const QJsonValue rowsValue = o.value(QLatin1String("rows"));
    // Missing or null rows make an empty page, while any other non-array, or an array with a
    // non-object in it, fails the call.
    const std::optional<QList<QJsonObject>> rows =
        rowsValue.isUndefined() ? std::optional<QList<QJsonObject>>(QList<QJsonObject>()) : objectsOf(rowsValue);
    if (!rows)
        co_return wrongShape(a.value().status);
    ErpDocumentPage result;
    for (const QJsonObject &row : *rows)
        result.rows.append(ErpDocument::fromMap(row));
    // The total comes from the server and not from the number of rows, so it is 0 when the key is
    // missing even if rows arrived.
    result.totalCount = erp::count(o.value(QLatin1String("totalCount")));
    co_return result;
}

QCoro::Task<Result<ErpDocument>> ErpDocumentsService::createDocument(QString name, QString docType)
{
    // The body is finished in its own statement, so the initializer list is gone before the
    // co_await below suspends.
    const QJsonObject body = QJsonObject{{QStringLiteral("name"), name}, {QStringLiteral("docType"), docType}};
    Result<ErpAnswer> a = co_await call(QByteArray("POST"), path(QStringLiteral("documents")), {},
                                        body);
    co_return recordOf<ErpDocument>(a);
}

QCoro::Task<Result<void>> ErpDocumentsService::renameDocument(QString documentId, QString name)
{
    const QJsonObject body = QJsonObject{{QStringLiteral("name"), name}};
    Result<ErpAnswer> a = co_await call(QByteArray("PATCH"), path(QStringLiteral("documents"), documentId), {},
                                        body);
    // Success carries no updated record, so a caller that shows the name has to update or refetch
    // it.
    co_return nothingOf(a);
}

QCoro::Task<Result<void>> ErpDocumentsService::deleteDocument(QString documentId)
{
    Result<ErpAnswer> a = co_await call(QByteArray("DELETE"), path(QStringLiteral("documents"), documentId));
    co_return nothingOf(a);
}

QCoro::Task<Result<BulkDeleteResult>> ErpDocumentsService::bulkDeleteDocuments(QStringList documentIds)
{
    // An empty id list is still sent, as [].
    const QJsonObject body = QJsonObject{{QStringLiteral("documentIds"), textArray(documentIds)}};
    Result<ErpAnswer> a = co_await call(QByteArray("POST"), path(QStringLiteral("documents"), QStringLiteral("bulk-delete")), {},
                                        body);
    if (!a)
        co_return a.error();
    if (!a.value().body.isObject())
        co_return wrongShape(a.value().status);
    const QJsonObject o = a.value().body.toObject();
    // Partial failure is still a success of the call, so callers must look at the failed count.
    // {"deleted":3,"failures":[{},{}]} gives 3 and 2; the details of each failure are dropped.
    co_return BulkDeleteResult{erp::count(o.value(QLatin1String("deleted"))),
                               qint64(listOrEmpty(o.value(QLatin1String("failures"))).size())};
}

QCoro::Task<Result<DocumentPermissions>> ErpDocumentsService::fetchPermissions(QString documentId)
{
    Result<ErpAnswer> a = co_await call(QByteArray("GET"), path(QStringLiteral("documents"), documentId, QStringLiteral("permissions")));
    if (!a)
        co_return a.error();
    if (!a.value().body.isObject())
        co_return wrongShape(a.value().status);
    const QJsonObject o = a.value().body.toObject();
    // A missing key is turned into null so that objectsOf reads it as an empty list; a value of
    // another type still fails.
    const std::optional<QList<QJsonObject>> perms = objectsOf(o.value(QLatin1String("perms")).isUndefined()
                                                                  ? QJsonValue(QJsonValue::Null)
                                                                  : o.value(QLatin1String("perms")));
    if (!perms)
        co_return wrongShape(a.value().status);
    DocumentPermissions result;
    for (const QJsonObject &p : *perms)
        result.perms.append(ErpPermission::fromMap(p));
    // Read apart from the list: a missing or non-boolean value gives false and leaves the
    // permissions intact.
    result.synced = erp::flag(o.value(QLatin1String("synced")));
    co_return result;
}

QCoro::Task<Result<ShareSummary>> ErpDocumentsService::shareToEmployees(QString documentId, QStringList employeeIds,
                                                                        QString role)
{
    const QJsonObject body = QJsonObject{{QStringLiteral("employeeIds"), textArray(employeeIds)}, {QStringLiteral("role"), role}};
    Result<ErpAnswer> a =
        co_await call(QByteArray("POST"), path(QStringLiteral("documents"), documentId, QStringLiteral("permissions")), {},
                      body);
    // Employees who were skipped or failed are reported inside the summary, so a successful result
    // does not mean that everyone was granted access.
    co_return recordOf<ShareSummary>(a);
}

QCoro::Task<Result<void>> ErpDocumentsService::changePermissionRole(QString permissionId, QString role)
{
    const QJsonObject body = QJsonObject{{QStringLiteral("role"), role}};
    // Permissions are addressed by their own id, without the document's.
    Result<ErpAnswer> a = co_await call(QByteArray("PATCH"), path(QStringLiteral("permissions"), permissionId), {},
                                        body);
    co_return nothingOf(a);
}

QCoro::Task<Result<void>> ErpDocumentsService::revokePermission(QString permissionId)
{
    Result<ErpAnswer> a = co_await call(QByteArray("DELETE"), path(QStringLiteral("permissions"), permissionId));
    co_return nothingOf(a);
}

QCoro::Task<Result<BulkRevokeResult>> ErpDocumentsService::bulkRevokePermissions(QStringList permissionIds)
{
    const QJsonObject body = QJsonObject{{QStringLiteral("permissionIds"), textArray(permissionIds)}};
    Result<ErpAnswer> a = co_await call(QByteArray("POST"), path(QStringLiteral("permissions"), QStringLiteral("bulk-revoke")), {},
                                        body);
    if (!a)
        co_return a.error();
    if (!a.value().body.isObject())
        co_return wrongShape(a.value().status);
    const QJsonObject o = a.value().body.toObject();
    // Counted as in bulkDeleteDocuments: the size of the failures list becomes the failed count,
    // and a missing list gives 0.
    co_return BulkRevokeResult{erp::count(o.value(QLatin1String("revoked"))),
                               qint64(listOrEmpty(o.value(QLatin1String("failures"))).size())};
}

// The reverse of shareToEmployees, with one employee and many documents; both answers are read
// into the same summary.
QCoro::Task<Result<ShareSummary>> ErpDocumentsService::bulkGrantToDocuments(QString employeeId,
                                                                            QStringList documentIds, QString role)
{
    const QJsonObject body = QJsonObject{{QStringLiteral("employeeId"), employeeId},
                                                    {QStringLiteral("documentIds"), textArray(documentIds)},
                                                    {QStringLiteral("role"), role}};
    Result<ErpAnswer> a = co_await call(QByteArray("POST"), path(QStringLiteral("documents"), QStringLiteral("bulk-grant")), {},
                                        body);
    co_return recordOf<ShareSummary>(a);
}

QCoro::Task<Result<SharedWithMe>> ErpDocumentsService::fetchSharedWithMe()
{
    Result<ErpAnswer> a = co_await call(QByteArray("GET"), path(QStringLiteral("me"), QStringLiteral("documents")));
    if (!a)
        co_return a.error();
    if (!a.value().body.isObject())
        co_return wrongShape(a.value().status);
    const QJsonObject o = a.value().body.toObject();
    const QJsonValue itemsValue = o.value(QLatin1String("items"));
    // Same rule as for perms: missing or null items mean an empty list, not an error.
    const std::optional<QList<QJsonObject>> items =
        objectsOf(itemsValue.isUndefined() ? QJsonValue(QJsonValue::Null) : itemsValue);
    if (!items)
        co_return wrongShape(a.value().status);
    SharedWithMe result;
    result.items.reserve(items->size());
    for (const QJsonObject &i : *items)
        result.items.append(SharedDocItem::fromMap(i));
    result.linked = erp::flag(o.value(QLatin1String("linked")));
    co_return result;
}

QCoro::Task<Result<QList<PersonAccess>>> ErpDocumentsService::fetchAccessPersons()
{
    Result<ErpAnswer> a = co_await call(QByteArray("GET"), path(QStringLiteral("access"), QStringLiteral("persons")));
    co_return listOf<PersonAccess>(a);
}

// Each filter is sent only when it is set, and both may be. A set but empty text is still sent, as
// email= for example; with neither set the request has no query.
QCoro::Task<Result<QList<PersonDocAccess>>> ErpDocumentsService::fetchPersonDocuments(std::optional<QString> employeeId,
                                                                                     std::optional<QString> email)
{
    Query q;
    if (employeeId)
        q.append({QStringLiteral("employeeId"), *employeeId});
    if (email)
        q.append({QStringLiteral("email"), *email});
    Result<ErpAnswer> a = co_await call(QByteArray("GET"), path(QStringLiteral("access"), QStringLiteral("person-documents")), q);
    co_return listOf<PersonDocAccess>(a);
}

QCoro::Task<Result<QList<GrantableDoc>>> ErpDocumentsService::fetchGrantableDocuments(QString employeeId)
{
    const Query query{{QStringLiteral("employeeId"), employeeId}};
    Result<ErpAnswer> a = co_await call(QByteArray("GET"), path(QStringLiteral("access"), QStringLiteral("grantable")), query);
    // Unlike the wrapped lists above, the answer must be a bare array, so an object around it is
    // reported as the wrong shape.
    co_return listOf<GrantableDoc>(a);
}

QCoro::Task<Result<QList<DirectoryEmployee>>> ErpDocumentsService::fetchEmployees()
{
    Result<ErpAnswer> a = co_await call(QByteArray("GET"), path(QStringLiteral("directory"), QStringLiteral("employees")));
    co_return listOf<DirectoryEmployee>(a);
}

} // namespace kv
