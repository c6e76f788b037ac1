#pragma once

#include "features/tasks/models/task.h"
#include "models/profile.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

namespace kv {

// The rules of the properties card: who may change what, and the activity texts of its changes.

// Owners change the due and the owners.
bool mayChangeDueAndOwners(const Task &task, const std::optional<QString> &me);
// The task's people (creator, owners, members) change the members.
bool mayChangeMembers(const Task &task, const std::optional<QString> &me);
// "Người giao việc" shows when the owners are not just the creator.
bool showsOwnersRow(const Task &task);

// The ids of people, in order, skipping those without one.
QStringList idsOf(const QList<MiniProfile> &people);

// The activity detail of a due change, dates as "HH:mm dd/MM/yyyy"; none when the due stays the same
// (both absent, or the same instant).
std::optional<QString> dueChangeDetail(const std::optional<QDateTime> &current, const std::optional<QDateTime> &chosen);

// Whether two id lists hold the same people, whatever the order.
bool samePeople(const QStringList &a, const QStringList &b);
// "Thêm: A, B · Gỡ: C": added ids in chosen order, removed ids in current order, each named by its
// candidate ("Ai đó" without one).
QString peopleChangeDetail(const QStringList &current, const QStringList &chosen, const QList<Profile> &candidates);
// The ids chosen that were not members before, without the signed-in user: the people to invite.
QStringList invitedMembers(const QStringList &current, const QStringList &chosen, const std::optional<QString> &me);

} // namespace kv
