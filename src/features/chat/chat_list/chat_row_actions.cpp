/*
 * Runs a chat row's pin and mute writes through the group list's notifier and reports their
 * outcome as display text. Each action reads the notifier, starts the write, awaits its result and
 * emits only if this object still exists. Ids and labels are taken by value because a suspended
 * coroutine can outlive the caller's arguments. Without a container or notifier, an action ends
 * silently.
 */
#include "features/chat/chat_list/chat_row_actions.h"

#include "features/chat/providers/all_groups_notifier.h"
#include "utils/clock.h"

#include <QPointer>

namespace kv {

ChatRowActions::ChatRowActions(QObject *parent) : QObject(parent) {}

ChatRowActions::~ChatRowActions() = default;

void ChatRowActions::attach(ProviderContainer *container)
{
    // The first container stays; a null one leaves the slot free for a later call.
    if (!m_container)
        m_container = container;
}

QString ChatRowActions::pinnedText(bool nowPinned)
{
    return nowPinned ? QStringLiteral("Đã ghim lên đầu danh sách") : QStringLiteral("Đã bỏ ghim cuộc trò chuyện");
}

QString ChatRowActions::mutedText(bool openEnded, const QString &label)
{
    if (openEnded)
        return QStringLiteral("Đã tắt thông báo");
    // Lower-cased to read on within the sentence: "Trong 1 giờ" gives "Đã tắt thông báo trong 1
    // giờ".
    return QStringLiteral("Đã tắt thông báo ") + label.toLower();
}

QString ChatRowActions::failureText(const QString &error)
{
    return QStringLiteral("Thao tác thất bại: ") + error;
}

QCoro::Task<> ChatRowActions::togglePin(QString groupId)
{
    const std::shared_ptr<AllGroupsNotifier> list = m_container ? m_container->read(allGroupsProvider) : nullptr;
    if (!list)
        co_return;
    const GroupWithPreview *g = list->find(groupId);
    if (!g)
        co_return;
    // The target state is worked out before the write, which already changes the list, so the
    // toast names what was asked for. `g` is not used after the wait, when the list may have
    // changed.
    const bool pinned = !g->pinned();
    QPointer<ChatRowActions> self(this);
    QCoro::Task<Result<void>> write = list->setPinned(groupId, pinned);
    const Result<void> r = co_await std::move(write);
    if (!self)
        co_return;
    if (r.ok())
        Q_EMIT succeeded(pinnedText(pinned));
    else
        Q_EMIT failed(failureText(r.error().toString()));
}

QCoro::Task<> ChatRowActions::mute(QString groupId, std::optional<std::chrono::seconds> duration, QString label)
{
    const std::shared_ptr<AllGroupsNotifier> list = m_container ? m_container->read(allGroupsProvider) : nullptr;
    if (!list)
        co_return;
    // Stays empty for an open-ended mute. Otherwise the end counts from the call, not from the
    // backend's answer: 3600 seconds at 10:00 gives 11:00.
    std::optional<QDateTime> until;
    if (duration)
        until = clock().now().addSecs(duration->count());
    QPointer<ChatRowActions> self(this);
    QCoro::Task<Result<void>> write = list->setMute(groupId, true, until);
    const Result<void> r = co_await std::move(write);
    if (!self)
        co_return;
    if (r.ok())
        Q_EMIT succeeded(mutedText(!duration, label));
    else
        Q_EMIT failed(failureText(r.error().toString()));
}

QCoro::Task<> ChatRowActions::unmute(QString groupId)
{
    const std::shared_ptr<AllGroupsNotifier> list = m_container ? m_container->read(allGroupsProvider) : nullptr;
    if (!list)
        co_return;
    QPointer<ChatRowActions> self(this);
    QCoro::Task<Result<void>> write = list->setMute(groupId, false);
    const Result<void> r = co_await std::move(write);
    if (self && !r.ok())
        Q_EMIT failed(failureText(r.error().toString()));
}

} // namespace kv
