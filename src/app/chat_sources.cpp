#include "app/chat_sources.h"

#include "app/shell_sources.h"
#include "features/chat/providers/all_groups_notifier.h"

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

} // namespace

void connectChatSources()
{
    ShellSources &s = shellSources();
    s.chatUnreadCount = countOf(chatUnreadCountProvider);
    s.notifUnreadCount = countOf(notifUnreadCountProvider);
    s.groupType = [](Ref &ref, const QString &groupId) -> std::optional<QString> {
        const std::shared_ptr<std::optional<GroupWithPreview>> group = ref.read(groupByIdProvider(groupId));
        if (!group || !*group)
            return std::nullopt;
        return (*group)->type();
    };
}

} // namespace kv
