#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <optional>

namespace kv {

// The invitation a member gets in chat when a task is given to them or they are added to it: the text
// `📋 Bạn được giao nhiệm vụ mới: "T" · Ưu tiên Cao · Hạn 07:05 09/03` (an addition starts `📋 Bạn đã được
// thêm vào nhiệm vụ: "T"`; the priority part only for "low", "medium" and "high"; the due in local time).
QString buildTaskInviteMessage(bool added, const std::optional<QDateTime> &due, const std::optional<QString> &priority,
                               const QString &title);

// The card's metadata ("kind" "task_invite", "v" 2): task, priority as passed, receiver, "pending", the due in
// UTC, the trimmed code when not blank, the description preview cut to 120 code points and "…", "added".
QJsonObject buildTaskInviteMetadata(bool added, const QString &receiverId, const std::optional<QString> &code,
                                    const std::optional<QString> &description, const std::optional<QDateTime> &due,
                                    const std::optional<QString> &priority, const QString &taskId, const QString &title);

struct TaskInviteOptions
{
    bool added = false;
    std::optional<QString> code;
    std::optional<QString> description;
};

// Invites each member (once, never the sender), one after another: through `send_task_invite`; when that
// call fails or answers no code, as a direct message from the sender. Each call gets at most 10 s. Returns
// how many were reached; 0 when nobody is signed in.
QCoro::Task<int> sendTaskInviteMessages(std::optional<QDateTime> due, std::optional<QString> priority,
                                        QStringList memberIds, QString taskId, QString title,
                                        TaskInviteOptions options = {});

namespace taskmessages {
constexpr qint64 kCallTimeoutMs = 10000;
// Sends one direct message to `receiverId` from the signed-in user; false on any failure.
QCoro::Task<bool> sendDirect(QString senderId, QString receiverId, QString content, QJsonObject metadata);
} // namespace taskmessages

} // namespace kv
