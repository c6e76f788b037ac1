#include "features/auth/providers/account_actions.h"

#include "providers/profiles_providers.h"
#include "router/router_provider.h"
#include "supabase/supabase_client.h"

#include <QJsonObject>
#include <QPointer>

namespace kv {

namespace {

QString quoted(const QString &name)
{
    return QLatin1Char('"') + name + QLatin1Char('"');
}

supabase::PostgrestQuery roleQuery(const supabase::SupabaseClient &c, const QString &userId, bool admin)
{
    QJsonObject values;
    values.insert(QStringLiteral("role"), admin ? Profile::kRoleAdmin : Profile::kRoleMember);
    supabase::PostgrestQuery q = c.from(QStringLiteral("profiles"));
    q.update(values).eq(QStringLiteral("id"), userId);
    return q;
}

supabase::PostgrestQuery lockQuery(const supabase::SupabaseClient &c, const QString &userId, bool locked)
{
    QJsonObject params;
    params.insert(QStringLiteral("p_user_id"), userId);
    params.insert(QStringLiteral("p_locked"), locked);
    return c.rpc(QStringLiteral("admin_set_user_locked"), params);
}

supabase::PostgrestQuery deleteQuery(const supabase::SupabaseClient &c, const QString &userId)
{
    QJsonObject params;
    params.insert(QStringLiteral("p_user_id"), userId);
    return c.rpc(QStringLiteral("admin_delete_user"), params);
}

Error noBackend()
{
    return Error::network(QStringLiteral("Chưa kết nối máy chủ"));
}

} // namespace

QList<AccountMenuEntry> accountMenuEntries(const Profile &person, bool ownRow)
{
    QList<AccountMenuEntry> entries;
    if (!ownRow) {
        const bool admin = person.role() == Profile::kRoleAdmin;
        entries << AccountMenuEntry{QStringLiteral("toggle_role"),
                                    admin ? QStringLiteral("Hạ xuống Thành viên") : QStringLiteral("Nâng lên Admin"),
                                    admin ? QStringLiteral("arrow-down") : QStringLiteral("arrow-up"),
                                    QStringLiteral("secondary")};
        const bool locked = person.status() == Profile::kStatusDisabled;
        entries << AccountMenuEntry{QStringLiteral("toggle_lock"),
                                    locked ? QStringLiteral("Mở khoá tài khoản") : QStringLiteral("Khoá tài khoản"),
                                    locked ? QStringLiteral("lock-open") : QStringLiteral("lock"),
                                    locked ? QStringLiteral("success") : QStringLiteral("warning")};
        entries << AccountMenuEntry{QStringLiteral("delete_account"), QStringLiteral("Xoá tài khoản"),
                                    QStringLiteral("delete"), QStringLiteral("error")};
        entries << AccountMenuEntry{};
    }
    entries << AccountMenuEntry{QStringLiteral("create_task"), QStringLiteral("Tạo nhiệm vụ"),
                                QStringLiteral("clipboard-list"), QStringLiteral("muted")};
    return entries;
}

AccountConfirm roleChangeConfirm(bool promote, const QString &name)
{
    return AccountConfirm{
        promote ? QStringLiteral("Nâng quyền Admin") : QStringLiteral("Hạ quyền"),
        QStringLiteral("Bạn muốn ")
            + (promote ? QStringLiteral("nâng lên Quản trị viên") : QStringLiteral("hạ xuống Thành viên"))
            + QStringLiteral(" tài khoản ") + quoted(name) + QLatin1Char('?'),
        QStringLiteral("Xác nhận"), false};
}

AccountConfirm lockChangeConfirm(bool lock, const QString &name)
{
    if (lock)
        return AccountConfirm{
            QStringLiteral("Khoá tài khoản"),
            QStringLiteral("Khoá tài khoản ") + quoted(name)
                + QStringLiteral("? Người này sẽ bị đăng xuất khỏi mọi thiết bị, không đăng nhập lại được và ngừng "
                                 "nhận thông báo. Tin nhắn, nhiệm vụ cũ giữ nguyên. Mở khoá lại được bất cứ lúc nào."),
            QStringLiteral("Khoá"), true};
    return AccountConfirm{QStringLiteral("Mở khoá tài khoản"),
                          QStringLiteral("Mở khoá tài khoản ") + quoted(name)
                              + QStringLiteral("? Người này đăng nhập lại được như bình thường."),
                          QStringLiteral("Mở khoá"), false};
}

AccountConfirm deleteAccountConfirm(const QString &name)
{
    return AccountConfirm{
        QStringLiteral("Xoá tài khoản"),
        QStringLiteral("Xoá vĩnh viễn tài khoản ") + quoted(name)
            + QStringLiteral("? Thao tác không thể hoàn tác. Tài khoản đã từng nhắn tin hoặc có nhiệm vụ thì KHÔNG xoá "
                             "được — dùng \"Khoá tài khoản\"."),
        QStringLiteral("Xoá"), true};
}

QString lockAnswerCode(const QJsonValue &answer)
{
    const QJsonValue code = answer.isObject() ? answer.toObject().value(QStringLiteral("code")) : QJsonValue();
    return code.isString() ? code.toString() : QStringLiteral("unknown");
}

AccountToast lockOutcomeToast(const QString &code, bool locking, const QString &name)
{
    if (code == QLatin1String("ok"))
        return {true, (locking ? QStringLiteral("Đã khoá tài khoản ") : QStringLiteral("Đã mở khoá tài khoản "))
                          + quoted(name)};
    if (code == QLatin1String("self"))
        return {false, QStringLiteral("Không thể tự khoá tài khoản của mình")};
    if (code == QLatin1String("not_admin"))
        return {false, QStringLiteral("Chỉ quản trị viên mới làm được việc này")};
    if (code == QLatin1String("not_found"))
        return {false, QStringLiteral("Không tìm thấy tài khoản này")};
    return {false, QStringLiteral("Không thực hiện được, thử lại")};
}

QString actionErrorText(const Error &error)
{
    return QStringLiteral("Lỗi: ") + error.toString();
}

QString deleteFailureText(const Error &error)
{
    if (error.kind == Error::Kind::Backend && error.code == QLatin1String("23503"))
        return QStringLiteral("Tài khoản này đã có tin nhắn / nhiệm vụ nên không xoá được. Dùng \"Khoá tài khoản\" để "
                              "chặn đăng nhập mà vẫn giữ lịch sử.");
    return actionErrorText(error);
}

AccountActions::AccountActions(Ref ref, QObject *parent) : QObject(parent), m_ref(std::move(ref)) {}

void AccountActions::reloadPeople()
{
    if (ProviderContainer *container = m_ref.container())
        container->invalidate(allProfilesProvider);
}

QCoro::Task<Result<void>> AccountActions::setRole(QString userId, bool admin)
{
    QPointer self(this);
    const supabase::SupabaseClient *client = supabase::supabaseClient();
    if (!client)
        co_return noBackend();
    const supabase::PostgrestQuery query = roleQuery(*client, userId, admin);
    const Result<supabase::PostgrestResponse> answer = co_await query.execute();
    if (!answer.ok())
        co_return answer.error();
    if (self)
        self->reloadPeople();
    co_return Result<void>();
}

QCoro::Task<Result<QString>> AccountActions::setLocked(QString userId, bool locked)
{
    QPointer self(this);
    const supabase::SupabaseClient *client = supabase::supabaseClient();
    if (!client)
        co_return noBackend();
    const supabase::PostgrestQuery query = lockQuery(*client, userId, locked);
    const Result<supabase::PostgrestResponse> answer = co_await query.execute();
    if (!answer.ok())
        co_return answer.error();
    if (self)
        self->reloadPeople(); // whatever the code: the rows then show the server's state
    const QString code = lockAnswerCode(answer.value().data);
    co_return code;
}

QCoro::Task<Result<void>> AccountActions::deleteUser(QString userId)
{
    QPointer self(this);
    const supabase::SupabaseClient *client = supabase::supabaseClient();
    if (!client)
        co_return noBackend();
    const supabase::PostgrestQuery query = deleteQuery(*client, userId);
    const Result<supabase::PostgrestResponse> answer = co_await query.execute();
    if (!answer.ok())
        co_return answer.error();
    if (self)
        self->reloadPeople();
    co_return Result<void>();
}

void AccountActions::createTask()
{
    if (ProviderContainer *container = m_ref.container())
        container->read(routerProvider)->push(newTaskLocation());
}

const Provider<AccountActions> accountActionsProvider{
    QStringLiteral("accountActionsProvider"), [](Ref &ref) { return std::make_shared<AccountActions>(ref); },
    ProviderLifetime::KeepAlive};

} // namespace kv
