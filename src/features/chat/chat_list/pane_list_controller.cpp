/*
 * Mirrors the profile's role and the selected chat into properties for a list page, and opens
 * chats in the way the layout asks for. attachPane() has to run first, since it sets up the
 * subscriptions that feed both; watchSelection() then follows whichever selection controller is
 * current. The selected id is tracked in both layouts but shown and announced only while wide.
 */
#include "features/chat/chat_list/pane_list_controller.h"

#include "features/chat/providers/all_groups_notifier.h"
#include "features/chat/providers/chat_pane.h"
#include "providers/current_user.h"

namespace kv {

PaneListController::PaneListController(QObject *parent) : QObject(parent) {}

PaneListController::~PaneListController() = default;

bool PaneListController::attachPane(ProviderContainer *container)
{
    if (m_container || !container)
        return false;
    m_container = container;
    // The callbacks hold a QPointer, so one that arrives after the page is destroyed does nothing.
    QPointer<PaneListController> self(this);
    keep(container->listen<std::optional<Profile>>(
        currentProfileProvider, [self](const std::shared_ptr<std::optional<Profile>> &p) {
            if (!self)
                return;
            // A missing profile, such as before sign-in, counts as not an administrator.
            const bool admin = p && *p && (*p)->role() == Profile::kRoleAdmin;
            if (admin != self->m_isAdmin) {
                self->m_isAdmin = admin;
                Q_EMIT self->isAdminChanged();
            }
        }, true));
    keep(container->listen<SelectedChatController>(
        selectedChatProvider, [self](const std::shared_ptr<SelectedChatController> &s) { if (self) self->watchSelection(s); }, true));
    return true;
}

void PaneListController::watchSelection(const std::shared_ptr<SelectedChatController> &selection)
{
    // The old controller is disconnected first, so its later changes cannot overwrite the new
    // one's selection.
    if (m_selection)
        disconnect(m_selection, nullptr, this, nullptr);
    m_selection = selection.get();
    const auto read = [this] {
        const QString id = m_selection ? m_selection->selectedId() : QString();
        if (id == m_selectedId)
            return;
        // Stored on narrow windows too, without a signal, so that widening the window can show it
        // at once.
        m_selectedId = id;
        if (m_wide) {
            Q_EMIT selectedIdChanged();
            paneChanged();
        }
    };
    if (m_selection)
        connect(m_selection, &SelectedChatController::stateChanged, this, read);
    read();
}

void PaneListController::setWide(bool wide)
{
    if (wide == m_wide)
        return;
    m_wide = wide;
    Q_EMIT wideChanged();
    // selectedId() depends on the layout: with "g1" stored it gives "" while narrow and "g1" once
    // wide, although the stored id has not changed.
    Q_EMIT selectedIdChanged();
    paneChanged();
}

void PaneListController::openChat(const QString &groupId)
{
    if (groupId.isEmpty())
        return;
    if (m_wide && m_selection)
        m_selection->select(groupId);
    else
        Q_EMIT navigateRequested(QStringLiteral("/chat/") + groupId);
}

void PaneListController::retry()
{
    if (m_container)
        m_container->invalidate(allGroupsProvider);
}

} // namespace kv
