#include "features/chat/chat_list/channels/channels_controller.h"

#include "features/chat/providers/all_groups_notifier.h"
#include "features/chat/tags/chat_tags_notifier.h"

namespace kv {

ChannelsController::ChannelsController(QObject *parent) : PaneListController(parent) {}

ChannelsController::~ChannelsController() = default;

void ChannelsController::attach(ProviderContainer *container)
{
    if (!attachPane(container))
        return;
    QPointer<ChannelsController> self(this);
    keep(container->listen<AllGroupsNotifier>(
        allGroupsProvider, [self](const std::shared_ptr<AllGroupsNotifier> &g) { if (self) self->watchGroups(g); }, true));
    keep(container->listen<ChatTagsNotifier>(
        chatTagsProvider, [self](const std::shared_ptr<ChatTagsNotifier> &t) { if (self) self->watchTags(t); }, true));
}

void ChannelsController::watchGroups(const std::shared_ptr<AllGroupsNotifier> &groups)
{
    if (m_groups)
        disconnect(m_groups, nullptr, this, nullptr);
    m_groups = groups.get();
    if (m_groups) {
        connect(m_groups, &AllGroupsNotifier::stateChanged, this, &ChannelsController::rebuild);
        connect(m_groups, &AllGroupsNotifier::entryChanged, this, [this](const QString &groupId) {
            const GroupWithPreview *g = m_groups ? m_groups->find(groupId) : nullptr;
            if (g && g->type() == u"bot")
                rebuild();
        });
    }
    rebuild();
}

void ChannelsController::watchTags(const std::shared_ptr<ChatTagsNotifier> &tags)
{
    if (m_tags)
        disconnect(m_tags, nullptr, this, nullptr);
    m_tags = tags.get();
    if (m_tags) {
        connect(m_tags, &ChatTagsNotifier::stateChanged, this, &ChannelsController::rebuild);
        connect(m_tags, &QAbstractItemModel::rowsInserted, this, &ChannelsController::rebuild);
        connect(m_tags, &QAbstractItemModel::rowsRemoved, this, &ChannelsController::rebuild);
        connect(m_tags, &QAbstractItemModel::rowsMoved, this, &ChannelsController::rebuild);
        connect(m_tags, &QAbstractItemModel::dataChanged, this, &ChannelsController::rebuild);
        connect(m_tags, &QAbstractItemModel::modelReset, this, &ChannelsController::rebuild);
    }
    rebuild();
}

void ChannelsController::rebuild()
{
    State next = Loading;
    QList<GroupWithPreview> channels;
    if (m_groups && m_groups->hasList()) {
        for (const GroupWithPreview &g : m_groups->groups())
            if (g.type() == u"bot")
                channels.append(g);
        next = channels.isEmpty() ? Empty : List;
    } else if (m_groups && m_groups->hasError()) {
        next = Failed;
    }
    // Loading or failed tags count as none.
    const QList<ChatTag> tags = m_tags && !m_tags->isLoading() && !m_tags->hasError() ? m_tags->tags() : QList<ChatTag>();
    m_rows.setRows(buildChannelSections(channels, tags, m_untaggedCollapsed));
    Q_EMIT rowsChanged();
    if (next != m_state) {
        m_state = next;
        Q_EMIT stateChanged();
    }
}

void ChannelsController::toggleSection(const QString &tagId)
{
    if (tagId.isEmpty()) {
        m_untaggedCollapsed = !m_untaggedCollapsed;
        rebuild();
        return;
    }
    if (!m_tags)
        return;
    if (const std::optional<ChatTag> tag = m_tags->tagById(tagId))
        m_tags->setCollapsed(tagId, !tag->collapsed());
}

void ChannelsController::refresh()
{
    if (m_groups)
        m_groups->refresh();
}

} // namespace kv
