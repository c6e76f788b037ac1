#include "services/uploads/api_service.h"

#include "config/deployment.h"
#include "services/uploads/network_transfer.h"
#include "supabase/gotrue.h"
#include "supabase/supabase_client.h"
#include "utils/application_owned.h"
#include "utils/clock.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QPointer>
#include <QUrl>

namespace kv {

namespace {

const QString kCannotConnect = QStringLiteral("Không thể kết nối máy chủ");

Error shown(QString text, int httpStatus = 0)
{
    return Error{Error::Kind::Backend, {}, std::move(text), {}, {}, httpStatus};
}

Error unreadableAnswer(int httpStatus)
{
    return Error{Error::Kind::Parse, {}, QStringLiteral("Máy chủ trả lời không hợp lệ"), {}, {}, httpStatus};
}

// The "error" text of an answer body that is a JSON object holding one.
std::optional<QString> errorText(const QByteArray &body)
{
    const QJsonDocument doc = QJsonDocument::fromJson(body);
    const QJsonValue error = doc.object().value(QLatin1String("error"));
    if (!doc.isObject() || !error.isString())
        return std::nullopt;
    return error.toString();
}

QCoro::Task<QString> defaultAccessToken()
{
    // Two statements: GCC 12 destroys the temporaries of a `co_return co_await` expression twice.
    supabase::SupabaseClient *client = supabase::supabaseClient();
    if (!client)
        co_return QString();
    QString token = co_await ApiService::accessTokenOf(client->auth());
    co_return token;
}

} // namespace

// One finished exchange: a status from 200 to 299 and its body parsed as a JSON object (or not).
struct ApiService::Answer
{
    int status = 0;
    QByteArray body;
    std::optional<QJsonObject> object;
};

ApiService::ApiService(QObject *parent) : QObject(parent), m_accessToken(defaultAccessToken) {}

ApiService *ApiService::instance()
{
    static ApiService *service = ownedByApplication(new ApiService);
    return service;
}

void ApiService::setAccessTokenGetter(AccessTokenGetter getter)
{
    m_accessToken = getter ? std::move(getter) : AccessTokenGetter(defaultAccessToken);
}

QCoro::Task<QString> ApiService::accessTokenOf(supabase::AuthClient *auth)
{
    if (!auth)
        co_return QString();
    std::optional<supabase::Session> session = auth->currentSession();
    if (!session)
        co_return QString();
    const qint64 nowSecs = clock().nowMs() / 1000;
    if (session->expiresAt > 0 && session->expiresAt <= nowSecs) {
        QPointer<supabase::AuthClient> guard(auth);
        Result<supabase::Session> refreshed = co_await auth->refreshSession();
        if (guard && refreshed)
            session = refreshed.value();
    }
    co_return session->accessToken;
}

QCoro::Task<Result<ApiService::Answer>> ApiService::call(QByteArray method, QString path, QByteArray query,
                                                         QByteArray body)
{
    QPointer self(this);
    const QString token = co_await m_accessToken();
    if (!self)
        co_return Error::cancelled();

    QUrl url(deployment().apiBaseUrl);
    QString basePath = url.path();
    while (basePath.endsWith(QLatin1Char('/')))
        basePath.chop(1);
    url.setPath(basePath + path);
    if (!query.isEmpty())
        url.setQuery(QString::fromLatin1(query), QUrl::StrictMode);

    QNetworkRequest request(url);
    request.setRawHeader("Accept", "application/json");
    if (!body.isEmpty())
        request.setRawHeader("Content-Type", "application/json");
    if (!token.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + token.toUtf8());

    Result<supabase::HttpResponse> sent = co_await sendRequest(
        m_nam, request, method, nullptr, body, TransferTimeouts{kConnectTimeoutMs, 0, kReceiveTimeoutMs});
    if (!self)
        co_return Error::cancelled();
    if (!sent) {
        Error e = sent.error();
        e.message = kCannotConnect; // no answer arrived, so there is no status to show
        co_return e;
    }
    const supabase::HttpResponse &response = sent.value();
    if (!response.isSuccess()) {
        if (const std::optional<QString> text = errorText(response.body))
            co_return shown(*text, response.status);
        co_return shown(kCannotConnect + QStringLiteral(" (%1)").arg(response.status), response.status);
    }
    Answer answer{response.status, response.body, std::nullopt};
    QJsonParseError parseError{};
    const QJsonDocument doc = QJsonDocument::fromJson(response.body, &parseError);
    if (parseError.error == QJsonParseError::NoError && doc.isObject())
        answer.object = doc.object();
    co_return answer;
}

QCoro::Task<Result<QString>> ApiService::createUser(QString displayName, QString email, QString password,
                                                    QString role)
{
    const QJsonObject body{{QStringLiteral("email"), email},
                           {QStringLiteral("password"), password},
                           {QStringLiteral("display_name"), displayName},
                           {QStringLiteral("role"), role}};
    Result<Answer> answer = co_await call("POST", QStringLiteral("/api/admin/create-user"), {},
                                          QJsonDocument(body).toJson(QJsonDocument::Compact));
    if (!answer)
        co_return answer.error();
    if (!answer.value().object)
        co_return unreadableAnswer(answer.value().status);
    const QJsonObject &o = *answer.value().object;
    if (o.value(QLatin1String("ok")) == QJsonValue(true)) {
        const QJsonValue userId = o.value(QLatin1String("user_id"));
        if (!userId.isString())
            co_return unreadableAnswer(answer.value().status);
        co_return userId.toString();
    }
    const QJsonValue error = o.value(QLatin1String("error"));
    co_return shown(error.isString() ? error.toString() : QStringLiteral("Tạo người dùng thất bại"),
                    answer.value().status);
}

QCoro::Task<Result<void>> ApiService::deleteAccount()
{
    Result<Answer> answer = co_await call("POST", QStringLiteral("/api/account/delete"), {}, {});
    if (!answer) {
        Error e = answer.error();
        // Unlike account creation, a failed deletion never names the status.
        if (e.message.startsWith(kCannotConnect))
            e.message = kCannotConnect;
        co_return e;
    }
    if (!answer.value().object)
        co_return unreadableAnswer(answer.value().status);
    const QJsonObject &o = *answer.value().object;
    if (o.value(QLatin1String("ok")) == QJsonValue(true))
        co_return Result<void>();
    const QJsonValue error = o.value(QLatin1String("error"));
    co_return shown(error.isString() ? error.toString() : QStringLiteral("Xoá tài khoản thất bại"),
                    answer.value().status);
}

QCoro::Task<std::optional<QString>> ApiService::getUserEmail(QString userId)
{
    Result<Answer> answer = co_await call("GET", QStringLiteral("/api/admin/get-user-email"),
                                          "userId=" + QUrl::toPercentEncoding(userId), {});
    if (!answer || !answer.value().object)
        co_return std::nullopt;
    const QJsonValue email = answer.value().object->value(QLatin1String("email"));
    if (!email.isString())
        co_return std::nullopt;
    co_return email.toString();
}

QCoro::Task<Result<FileMetadata>> ApiService::uploadChatFile(QByteArray bytes, QString fileName, QString subFolder,
                                                             QString contentType, S3Service::Progress onProgress)
{
    return S3Service::instance()->upload(std::move(bytes), std::move(fileName),
                                         QStringLiteral("chat/") + subFolder, std::move(contentType),
                                         std::move(onProgress));
}

QCoro::Task<Result<FileMetadata>> ApiService::uploadChatFileFromPath(QString filePath, QString fileName,
                                                                     QString subFolder, QString contentType,
                                                                     S3Service::Progress onProgress)
{
    return S3Service::instance()->uploadFile(std::move(filePath), std::move(fileName),
                                             QStringLiteral("chat/") + subFolder, std::move(contentType),
                                             std::move(onProgress));
}

QCoro::Task<Result<FileMetadata>> ApiService::uploadAttachment(QByteArray bytes, QString fileName, QString folder,
                                                               QString contentType)
{
    return S3Service::instance()->upload(std::move(bytes), std::move(fileName), std::move(folder),
                                         std::move(contentType));
}

QCoro::Task<Result<FileMetadata>> ApiService::uploadAttachmentFromPath(QString filePath, QString fileName,
                                                                       QString folder, QString contentType)
{
    return S3Service::instance()->uploadFile(std::move(filePath), std::move(fileName), std::move(folder),
                                             std::move(contentType));
}

} // namespace kv
