#include "features/chat/providers/chat_pane.h"

#include "providers/current_user.h"

namespace kv {

void TopicDetailController::setState(std::optional<Message> topic)
{
    if (!topic && !m_state)
        return;
    m_state = std::move(topic);
    Q_EMIT stateChanged();
}

void SelectedChatController::select(const QString &id)
{
    select(id.isEmpty() ? std::nullopt : std::optional<QString>(id));
}

void SelectedChatController::select(std::optional<QString> id)
{
    if (id == m_state)
        return;
    m_state = std::move(id);
    Q_EMIT stateChanged();
    if (m_topicDetail)
        m_topicDetail->close();
}

bool ChatInfoOpenController::toggle()
{
    m_open = !m_open;
    Q_EMIT stateChanged();
    return m_open;
}

void ChatInfoOpenController::close()
{
    if (!m_open)
        return;
    m_open = false;
    Q_EMIT stateChanged();
}

namespace {

// Calls reset when someone other than the last signed-in user signs in. Signing out alone, or signing
// in again as the same user, keeps the selection.
void resetOnUserChange(Ref &ref, std::function<void()> reset)
{
    const std::shared_ptr<QString> first = ref.read(currentUserIdProvider);
    auto lastUser = std::make_shared<QString>(first ? *first : QString());
    ref.listen<QString>(currentUserIdProvider,
                        [reset = std::move(reset), lastUser](const std::shared_ptr<QString> &id) {
                            if (!id || id->isEmpty() || *id == *lastUser)
                                return;
                            const bool hadUser = !lastUser->isEmpty();
                            *lastUser = *id;
                            if (hadUser)
                                reset();
                        });
}

} // namespace

const Provider<TopicDetailController> topicDetailProvider{
    QStringLiteral("topicDetailProvider"),
    [](Ref &ref) {
        auto controller = std::make_shared<TopicDetailController>();
        resetOnUserChange(ref, [c = std::weak_ptr(controller)] {
            if (const auto self = c.lock())
                self->close();
        });
        return controller;
    },
    ProviderLifetime::KeepAlive};

const Provider<SelectedChatController> selectedChatProvider{
    QStringLiteral("selectedChatProvider"),
    [](Ref &ref) {
        auto controller = std::make_shared<SelectedChatController>(ref.read(topicDetailProvider));
        resetOnUserChange(ref, [c = std::weak_ptr(controller)] {
            if (const auto self = c.lock())
                self->select(std::nullopt);
        });
        return controller;
    },
    ProviderLifetime::KeepAlive};

const Provider<ChatInfoOpenController> chatInfoOpenProvider{
    QStringLiteral("chatInfoOpenProvider"),
    [](Ref &ref) {
        auto controller = std::make_shared<ChatInfoOpenController>();
        resetOnUserChange(ref, [c = std::weak_ptr(controller)] {
            if (const auto self = c.lock())
                self->close();
        });
        return controller;
    },
    ProviderLifetime::KeepAlive};

} // namespace kv
