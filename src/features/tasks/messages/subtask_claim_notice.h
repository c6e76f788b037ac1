#pragma once

#include <QJsonObject>
#include <QString>

#include <QCoro/QCoroTask>

namespace kv {

// `🙋 Đã nhận làm việc con: "S" (nhiệm vụ "T")`, and its card metadata ("kind" "subtask_claimed", "v" 1).
QString subtaskClaimedText(const QString &subtaskTitle, const QString &taskTitle);
QJsonObject subtaskClaimedMetadata(const QString &taskId, const QString &taskTitle, const QString &subtaskTitle);

// Tells the task's owners (creator, main owner, owners; once each, never the claimer) in direct messages
// from the claimer that a subtask was taken. Every failure is dropped.
QCoro::Task<> notifySubtaskClaimed(QString taskId, QString subtaskTitle, QString claimerId);

} // namespace kv
