#pragma once

#include "features/chat/chat_list/channels/channel_sections.h"
#include "features/chat/chat_list/pane_list_controller.h"

#include <QObject>
#include <QPointer>

#include <vector>

namespace kv {

class AllGroupsNotifier;
class ChatTagsNotifier;

// The state of the notification channels page: the user's "bot" groups in his tag sections, whether the
// group list is loading, failed or empty, whether the user may create channels, and the selected chat
// on wide windows. The untagged section's folded state lives here and is never stored.
class ChannelsController : public kv::PaneListController
{
    Q_OBJECT
    Q_PROPERTY(kv::ChannelsController::State state READ state NOTIFY stateChanged)
    Q_PROPERTY(bool untaggedCollapsed READ untaggedCollapsed NOTIFY rowsChanged)
    Q_PROPERTY(kv::ChannelRowsModel *rows READ rows CONSTANT)

public:
    enum State { Loading, Failed, Empty, List };
    Q_ENUM(State)

    explicit ChannelsController(QObject *parent = nullptr);
    ~ChannelsController() override;

    void attach(ProviderContainer *container);

    State state() const { return m_state; }
    bool untaggedCollapsed() const { return m_untaggedCollapsed; }
    ChannelRowsModel *rows() { return &m_rows; }

    // A header's tap: a tag's folded state is written with the tag; the untagged one only flips here.
    Q_INVOKABLE void toggleSection(const QString &tagId);
    Q_INVOKABLE void refresh();

Q_SIGNALS:
    void stateChanged();
    void rowsChanged();

private:
    void watchGroups(const std::shared_ptr<AllGroupsNotifier> &groups);
    void watchTags(const std::shared_ptr<ChatTagsNotifier> &tags);
    void rebuild();

    QPointer<AllGroupsNotifier> m_groups;
    QPointer<ChatTagsNotifier> m_tags;
    State m_state = Loading;
    bool m_untaggedCollapsed = false;
    ChannelRowsModel m_rows;
};

} // namespace kv
