#pragma once

#include "features/group_info/group_info_common.h"

#include <QString>

#include <optional>
#include <utility>

namespace kv {

// What a member mute toggle ended with: the toast to show, or none when the user said no.
struct MemberMuteOutcome
{
    group_info::Notice kind = group_info::Notice::Success;
    QString text;
};

// Switches one member's notifications of a group: muting asks first (`confirm`), unmuting does not; the
// mute map shows the change at once and takes it back on failure.
QCoro::Task<std::optional<MemberMuteOutcome>> toggleMemberMute(ProviderContainer *container, Confirmer confirm,
                                                                 bool muted, QString name, QString groupId,
                                                                 QString userId);

// The question asked before muting `name`.
ConfirmRequest memberMuteQuestion(const QString &name);

} // namespace kv
