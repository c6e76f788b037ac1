/*
 * Turns the kind of chat being created into the wording and icon names for its form, and into the
 * type text sent to the server. fromText() reads the kind and typeText() writes it back; the other
 * methods here switch on the same value. In each switch Normal breaks out to the final return, so
 * a kind without its own case would get the ordinary group's answer.
 */
#include "features/chat/group_create/create_group_kind.h"

namespace kv {

CreateGroupKind CreateGroupKind::fromText(const QString &type)
{
    if (type == QLatin1String("topic"))
        return {Topic};
    if (type == QLatin1String("bot"))
        return {Bot};
    // The comparisons are exact and case-sensitive, so "Topic" or an empty string lands here and
    // typeText() then gives "normal".
    return {Normal};
}

QString CreateGroupKind::typeText() const
{
    switch (type) {
    case Topic: return QStringLiteral("topic");
    case Bot: return QStringLiteral("bot");
    case Normal: break;
    }
    return QStringLiteral("normal");
}

QString CreateGroupKind::title() const
{
    switch (type) {
    case Topic: return QStringLiteral("Tạo kênh chủ đề");
    case Bot: return QStringLiteral("Tạo nhóm thông báo");
    case Normal: break;
    }
    return QStringLiteral("Tạo nhóm mới");
}

QString CreateGroupKind::bannerText() const
{
    switch (type) {
    case Topic:
        return QStringLiteral("Kênh chủ đề dùng để đăng thông báo quan trọng tới toàn bộ nhân sự. Admin đăng chủ đề, "
                              "thành viên bình luận và react. Thành viên không thể tắt thông báo kênh này.");
    case Bot:
        return QStringLiteral("Nhóm thông báo dùng để gửi thông báo tới những người được chọn. Chỉ admin tạo và quản lý.");
    case Normal: break;
    }
    // An ordinary group has no banner, so its text is empty, as is its icon in bannerIcon().
    return {};
}

QString CreateGroupKind::bannerIcon() const
{
    switch (type) {
    case Topic: return QStringLiteral("hash");
    case Bot: return QStringLiteral("megaphone");
    case Normal: break;
    }
    return {};
}

QString CreateGroupKind::nameLabel() const
{
    switch (type) {
    case Topic: return QStringLiteral("Tên kênh chủ đề");
    case Bot: return QStringLiteral("Tên nhóm thông báo");
    case Normal: break;
    }
    return QStringLiteral("Tên nhóm");
}

QString CreateGroupKind::nameIcon() const
{
    switch (type) {
    case Topic: return QStringLiteral("hash");
    case Bot: return QStringLiteral("megaphone");
    case Normal: break;
    }
    // Unlike bannerIcon(), this has an icon for an ordinary group too.
    return QStringLiteral("group");
}

QString CreateGroupKind::peopleHeader() const
{
    switch (type) {
    case Topic: return QStringLiteral("THÀNH VIÊN KÊNH");
    case Bot: return QStringLiteral("NGƯỜI NHẬN THÔNG BÁO");
    case Normal: break;
    }
    return QStringLiteral("THÀNH VIÊN");
}

QString CreateGroupKind::emptyNameToast() const
{
    switch (type) {
    case Topic: return QStringLiteral("Vui lòng nhập tên kênh chủ đề");
    case Bot: return QStringLiteral("Vui lòng nhập tên nhóm thông báo");
    case Normal: break;
    }
    return QStringLiteral("Vui lòng nhập tên nhóm");
}

// The error is appended unchanged after the kind's prefix: a missing client for an ordinary group
// gives "Tạo nhóm thất bại: Chưa kết nối máy chủ".
QString CreateGroupKind::failureToast(const QString &error) const
{
    switch (type) {
    case Topic: return QStringLiteral("Tạo kênh chủ đề thất bại: ") + error;
    case Bot: return QStringLiteral("Tạo nhóm thông báo thất bại: ") + error;
    case Normal: break;
    }
    return QStringLiteral("Tạo nhóm thất bại: ") + error;
}

} // namespace kv
