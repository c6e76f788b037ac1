#pragma once

#include "models/profile.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace kv {

// A subtask being prepared: the task form keeps drafts until the task is saved; the detail screen and the
// subtasks section write one at once. The editor gives a trimmed, non-empty title, a trimmed description or
// none, and always a due.
struct SubtaskDraft
{
    QString title;
    std::optional<QString> description;
    std::optional<Profile> assignee;
    std::optional<QDateTime> due;
    bool operator==(const SubtaskDraft &) const = default;
};

} // namespace kv
