/*
 * Runs one mute toggle from question to toast text without touching any view. A caller gets an
 * outcome to show, or none when nothing was attempted: no container, no confirmer, a refusal or no
 * notifier.
 */
#include "features/group_info/members/member_mute.h"

#include "features/chat/providers/group_member_mutes.h"

namespace kv {

ConfirmRequest memberMuteQuestion(const QString &name)
{
    return {QStringLiteral("Tắt thông báo"),
            QStringLiteral("Tắt thông báo nhóm này cho \"") + name + QStringLiteral("\"? Họ vẫn có thể tự bật lại."),
            QStringLiteral("Tắt thông báo"), false};
}

QCoro::Task<std::optional<MemberMuteOutcome>> toggleMemberMute(ProviderContainer *container, Confirmer confirm,
                                                                 bool muted, QString name, QString groupId,
                                                                 QString userId)
{
    if (!container)
        co_return std::nullopt;
    // Here muted is the state before the toggle. Muting needs a yes, so a missing confirmer stops
    // it, while unmuting goes straight to the write.
    if (!muted) {
        if (!confirm)
            co_return std::nullopt;
        const ConfirmRequest question = memberMuteQuestion(name);
        QCoro::Task<bool> ask = confirm(question);
        const bool yes = co_await std::move(ask);
        if (!yes)
            co_return std::nullopt;
    }
    // Read after the question is answered, so the notifier is the current one at the time of the
    // write.
    const std::shared_ptr<GroupMemberMutesNotifier> mutes = container->read(groupMemberMutesProvider(groupId));
    if (!mutes)
        co_return std::nullopt;
    QCoro::Task<Result<void>> write = mutes->setMemberMute(userId, !muted);
    const Result<void> r = co_await std::move(write);
    if (!r.ok())
        co_return MemberMuteOutcome{group_info::Notice::Error, QStringLiteral("Thao tác thất bại: ") + r.error().toString()};
    // The wording follows the old state: a member who was muted has just been switched back on.
    co_return MemberMuteOutcome{group_info::Notice::Success,
                                (muted ? QStringLiteral("Đã bật lại thông báo cho ") : QStringLiteral("Đã tắt thông báo cho "))
                                    + name};
}

} // namespace kv
