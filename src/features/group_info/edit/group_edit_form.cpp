/*
 * Validates the form, writes it through one server call and refreshes the group list before
 * reporting success. save runs as a coroutine guarded by the busy flag, and the labels and
 * messages switch with the notification flag.
 */
#include "features/group_info/edit/group_edit_form.h"

#include "features/chat/providers/all_groups_notifier.h"
#include "supabase/supabase_client.h"

#include <QPointer>

namespace kv {

GroupEditForm::GroupEditForm(QObject *parent) : QObject(parent) {}

QString GroupEditForm::title() const
{
    return m_notification ? QStringLiteral("Sửa nhóm thông báo") : QStringLiteral("Sửa thông tin nhóm");
}

QString GroupEditForm::nameLabel() const
{
    return m_notification ? QStringLiteral("Tên nhóm thông báo") : QStringLiteral("Tên nhóm");
}

QString GroupEditForm::nameIcon() const
{
    return m_notification ? QStringLiteral("campaign") : QStringLiteral("group");
}

void GroupEditForm::setBusy(bool busy)
{
    if (busy == m_busy)
        return;
    m_busy = busy;
    Q_EMIT busyChanged();
}

QCoro::Task<> GroupEditForm::save()
{
    if (m_busy)
        co_return;
    const QString name = m_name.trimmed();
    if (name.isEmpty()) {
        Q_EMIT notice(Info, m_notification ? QStringLiteral("Vui lòng nhập tên nhóm thông báo")
                                           : QStringLiteral("Vui lòng nhập tên nhóm"));
        co_return;
    }
    const QString description = m_description.trimmed();
    setBusy(true);
    QPointer<GroupEditForm> self(this);
    // Copied to a local because the object may be destroyed during the await below, after which
    // m_container must not be read.
    ProviderContainer *container = m_container;
    // This text stands unless a client exists; the reply then replaces it, with an empty string
    // meaning success.
    QString error = QStringLiteral("chưa kết nối máy chủ");
    if (supabase::SupabaseClient *client = supabase::supabaseClient()) {
        // The name was checked to be non-blank after trimming. A description of spaces trims to
        // nothing and goes out as JSON null.
        const QJsonObject params{{QStringLiteral("p_group_id"), m_groupId},
                                 {QStringLiteral("p_name"), name},
                                 {QStringLiteral("p_description"), description.isEmpty() ? QJsonValue() : QJsonValue(description)}};
        const supabase::PostgrestQuery call = client->rpc(QStringLiteral("update_group_info"), params);
        QCoro::Task<Result<supabase::PostgrestResponse>> pending = call.execute();
        const Result<supabase::PostgrestResponse> r = co_await std::move(pending);
        error = r.ok() ? QString() : r.error().toString();
    }
    // The list is reloaded after a successful write, so whoever reacts to saved finds it already
    // refreshed.
    if (error.isEmpty() && self && container) {
        if (const std::shared_ptr<AllGroupsNotifier> groups = container->read(allGroupsProvider)) {
            QCoro::Task<> refresh = groups->refresh();
            co_await std::move(refresh);
        }
    }
    if (!self)
        co_return;
    // Cleared before the signals, so a handler that submits again is not turned away.
    setBusy(false);
    if (!error.isEmpty()) {
        Q_EMIT notice(Error, QStringLiteral("Cập nhật thất bại: ") + error);
        co_return;
    }
    Q_EMIT notice(Success, QStringLiteral("Đã cập nhật thông tin nhóm"));
    Q_EMIT saved();
}

} // namespace kv
