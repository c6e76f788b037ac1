/*
 * Derives what a room shows from plain inputs: whether it is locked, whether the composer appears,
 * which way the list runs and what the header says. roomFlags settles the state, and
 * roomLockNotice words the reason for a lock from those flags. headerStatus works separately from
 * its own input. None of them keeps state between calls.
 */
#include "features/chat/room/room_flags.h"

#include "utils/text/relative_time.h"

namespace kv {

RoomFlags roomFlags(const RoomFlagsInput &in)
{
    RoomFlags f;
    // While the type is unknown, only the list direction is set and the other flags keep their
    // defaults.
    if (!in.type) {
        f.reverseList = true;
        return f;
    }
    const QString &type = *in.type;
    f.notificationChannel = type == u"bot";
    f.dm = type == u"dm";
    f.topic = type == u"topic";
    const bool announcement = type == u"announcement";
    // Until the members are loaded, an admin counts as an ordinary member, so the room stays
    // locked.
    f.announcementAdmin = announcement && in.membersLoaded && in.myGroupRole == u"admin";
    f.peerLocked = f.dm && in.peerKnown && in.peerStatus == u"disabled";
    f.locked = f.notificationChannel || (announcement && !f.announcementAdmin) || f.peerLocked;
    f.answeringInChannel = f.notificationChannel && in.hasReplyOrEdit;
    // Exactly the opposite of composerLocked. In a bot channel with a reply under way, `locked`
    // stays true but the composer is shown.
    f.composerShown = !f.locked || f.answeringInChannel;
    f.senderNamesShown = !f.dm && !f.notificationChannel;
    f.reverseList = !f.notificationChannel;
    f.composerLocked = f.locked && !f.answeringInChannel;
    return f;
}

QString roomLockNotice(const RoomFlags &flags)
{
    if (!flags.locked || flags.notificationChannel)
        return {};
    if (flags.peerLocked)
        return QStringLiteral("Tài khoản này đã bị khoá — không thể nhắn tin nữa");
    // Only an announcement room the user does not administer is left here.
    return QStringLiteral("Chỉ quản trị viên được gửi tin nhắn");
}

HeaderStatus headerStatus(const HeaderStatusInput &in)
{
    HeaderStatus s;
    // A running call hides every other status, and any type but "video" reads as a voice call.
    if (in.activeCallType) {
        s.dot = HeaderStatus::Red;
        s.text = *in.activeCallType == u"video" ? QStringLiteral("Cuộc gọi video đang diễn ra")
                                                : QStringLiteral("Cuộc gọi thoại đang diễn ra");
        return s;
    }
    const QString type = in.type.value_or(QString());
    if (in.type && type == u"bot") {
        s.text = QStringLiteral("Kênh thông báo");
    } else if (in.type && type == u"announcement") {
        s.text = QStringLiteral("Kênh thông báo nội bộ");
    } else if (in.type && type == u"topic") {
        s.text = QStringLiteral("Kênh chủ đề");
    } else if (in.type && type == u"dm") {
        // Online wins over the last-seen time. With neither, the text stays empty and does not
        // fall back to the member count.
        if (in.peerOnline) {
            s.text = QStringLiteral("Đang hoạt động");
            s.dot = HeaderStatus::Green;
        } else if (in.peerLastSeen && in.peerLastSeen->isValid()) {
            s.text = QStringLiteral("Hoạt động ") + RelativeTimeFormatter::format(*in.peerLastSeen);
        }
    } else if (in.memberCount) {
        s.text = QString::number(*in.memberCount) + QStringLiteral(" thành viên");
    }
    return s;
}

} // namespace kv
