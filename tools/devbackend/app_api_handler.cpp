#include "app_api_handler.h"

#include "gotrue_handler.h"
#include "iso_time.h"
#include "rpc_procedures.h"
#include "table_store.h"

#include <QUuid>

namespace kv::devbackend {

namespace {

HttpReply failure(int status, const QString &error)
{
    return HttpReply::json(status, QJsonObject{{QStringLiteral("ok"), false}, {QStringLiteral("error"), error}});
}

bool plausibleEmail(const QString &email)
{
    const qsizetype at = email.indexOf(QLatin1Char('@'));
    return at > 0 && at == email.lastIndexOf(QLatin1Char('@')) && at < email.size() - 1
           && !email.contains(QLatin1Char(' '));
}

} // namespace

std::optional<HttpReply> AppApiHandler::refusal(const HttpRequest &request, const QString &route,
                                                AuthContext *caller) const
{
    struct Route
    {
        const char *path;
        const char *method;
        bool adminOnly;
    };
    static const Route routes[] = {
        {"admin/create-user", "POST", true},
        {"account/delete", "POST", false},
        {"admin/get-user-email", "GET", true},
    };
    const Route *found = nullptr;
    for (const Route &r : routes)
        if (route == QLatin1String(r.path))
            found = &r;
    if (!found)
        return failure(404, QStringLiteral("Không tìm thấy"));
    if (request.method != QLatin1String(found->method))
        return failure(405, QStringLiteral("Phương thức không được hỗ trợ"));

    if (request.header("authorization").isEmpty())
        return failure(401, QStringLiteral("Chưa đăng nhập"));
    const std::optional<AuthContext> user = m_auth.bearerUser(request);
    if (!user)
        return failure(401, QStringLiteral("Phiên đăng nhập không hợp lệ hoặc đã hết hạn"));
    if (found->adminOnly && !m_store.isAdmin(user->uid))
        return failure(403, QStringLiteral("Chỉ quản trị viên mới được làm việc này"));
    if (caller)
        *caller = *user;
    return std::nullopt;
}

HttpReply AppApiHandler::handle(const HttpRequest &request, const QString &route)
{
    AuthContext caller;
    if (std::optional<HttpReply> refused = refusal(request, route, &caller))
        return *refused;
    if (route == QLatin1String("admin/create-user"))
        return createUser(request);
    if (route == QLatin1String("account/delete"))
        return deleteOwnAccount(caller.uid);
    return userEmail(request);
}

HttpReply AppApiHandler::createUser(const HttpRequest &request)
{
    QJsonParseError perr{};
    const QJsonDocument doc = QJsonDocument::fromJson(request.body, &perr);
    if (perr.error != QJsonParseError::NoError || !doc.isObject())
        return failure(400, QStringLiteral("Dữ liệu gửi lên không hợp lệ"));
    const QJsonObject body = doc.object();
    const QString email = body.value(QStringLiteral("email")).toString().trimmed().toLower();
    const QString password = body.value(QStringLiteral("password")).toString();
    const QString displayName = body.value(QStringLiteral("display_name")).toString().trimmed();
    QString role = body.value(QStringLiteral("role")).toString().trimmed();
    if (role.isEmpty())
        role = QStringLiteral("member");
    if (!plausibleEmail(email))
        return failure(400, QStringLiteral("Email không hợp lệ"));
    if (password.size() < 6)
        return failure(400, QStringLiteral("Mật khẩu phải có ít nhất 6 ký tự"));
    if (m_auth.hasEmail(email))
        return failure(409, QStringLiteral("Email này đã được dùng cho tài khoản khác"));

    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces);
    const QString now = nowTimestamp();
    QJsonObject profile{{QStringLiteral("id"), id},
                        {QStringLiteral("role"), role},
                        {QStringLiteral("status"), QStringLiteral("active")},
                        {QStringLiteral("email"), email},
                        {QStringLiteral("created_at"), now},
                        {QStringLiteral("updated_at"), now}};
    profile.insert(QStringLiteral("display_name"), displayName.isEmpty() ? QJsonValue() : QJsonValue(displayName));
    if (auto err = m_store.insert(QStringLiteral("profiles"), profile)) {
        if (err->code == QLatin1String("23514"))
            return failure(400, QStringLiteral("Vai trò không hợp lệ"));
        return failure(err->status, err->message);
    }
    QJsonObject metadata;
    if (!displayName.isEmpty())
        metadata.insert(QStringLiteral("display_name"), displayName);
    m_auth.addUser(id, email, password, metadata);
    return HttpReply::json(200, QJsonObject{{QStringLiteral("ok"), true}, {QStringLiteral("user_id"), id}});
}

HttpReply AppApiHandler::deleteOwnAccount(const QString &userId)
{
    if (auto err = deleteAccount(m_store, m_auth, userId)) {
        if (err->code == QLatin1String("23503"))
            return failure(409, QStringLiteral("Tài khoản đã có tin nhắn hoặc công việc nên không thể xoá"));
        return failure(err->status, err->message);
    }
    return HttpReply::json(200, QJsonObject{{QStringLiteral("ok"), true}});
}

HttpReply AppApiHandler::userEmail(const HttpRequest &request)
{
    const QString userId = request.queryValue(QStringLiteral("userId")).trimmed();
    if (userId.isEmpty())
        return failure(400, QStringLiteral("Thiếu userId"));
    const QString email = m_auth.emailOf(userId);
    if (email.isEmpty())
        return failure(404, QStringLiteral("Không tìm thấy người dùng"));
    return HttpReply::json(200, QJsonObject{{QStringLiteral("email"), email}});
}

} // namespace kv::devbackend
