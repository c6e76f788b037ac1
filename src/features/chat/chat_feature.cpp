#include "features/chat/chat_feature.h"

#include "features/chat/providers/all_groups_notifier.h"
#include "services/navigation/navigator.h"

namespace kv {

namespace {

ShellSources::CountSource countOf(const Provider<qint64> &provider)
{
    return [&provider](Ref &ref, std::function<void(int)> deliver) {
        ref.listen<qint64>(
            provider,
            [deliver = std::move(deliver)](const std::shared_ptr<qint64> &count) { deliver(count ? int(*count) : 0); },
            true);
    };
}

// A group id: the chat, above the chat list; nothing when it is already on top.
void openChat(const PushService::TapTarget &target, const QString &groupId)
{
    const QString chat = QStringLiteral("/chat/") + groupId;
    if (target.navigator.currentPath() == chat)
        return;
    target.navigator.go(QStringLiteral("/chat"));
    target.navigator.push(chat);
}

} // namespace

FeatureDescriptor chatFeature()
{
    FeatureDescriptor d;
    d.name = QStringLiteral("chat");
    d.firstFrameModule = QStringLiteral("Kestrovane.Chat"); // the chat branch the shell opens on
    d.badges.insert(kBadgeChatUnread, countOf(chatUnreadCountProvider));
    d.badges.insert(kBadgeNotifUnread, countOf(notifUnreadCountProvider));
    d.tapHandlers.insert(QString(), &openChat);
    d.pages.append({QStringLiteral("ChatRoomPage"), QUrl(QStringLiteral("qrc:/Kestrovane/Chat/room/ChatRoomPage.qml")),
                    QStringLiteral("Cuộc trò chuyện")});
    d.pages.append({QStringLiteral("CreateGroupPage"),
                    QUrl(QStringLiteral("qrc:/Kestrovane/Chat/group_create/CreateGroupPage.qml")), QStringLiteral("Kestrovane")});
    d.pages.append({QStringLiteral("ChatListPage"), QUrl(QStringLiteral("qrc:/Kestrovane/Chat/chat_list/ChatListPage.qml")),
                    QStringLiteral("Tin nhắn")});
    d.pages.append({QStringLiteral("NotificationsPage"),
                    QUrl(QStringLiteral("qrc:/Kestrovane/Chat/chat_list/channels/NotificationsPage.qml")),
                    QStringLiteral("Thông báo Bot")});
    d.install = [](ShellSources &s) {
        s.groupType = [](Ref &ref, const QString &groupId) -> std::optional<QString> {
            const std::shared_ptr<std::optional<GroupWithPreview>> group = ref.read(groupByIdProvider(groupId));
            if (!group || !*group)
                return std::nullopt;
            return (*group)->type();
        };
        s.groupFace = [](Ref &ref, const QString &groupId) -> std::optional<ShellSources::GroupFace> {
            const std::shared_ptr<std::optional<GroupWithPreview>> group = ref.read(groupByIdProvider(groupId));
            if (!group || !*group)
                return std::nullopt;
            return ShellSources::GroupFace{(*group)->displayName(), (*group)->displayAvatar()};
        };
    };
    return d;
}

} // namespace kv
