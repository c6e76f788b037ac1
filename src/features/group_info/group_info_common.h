#pragma once

#include "state/provider.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

namespace kv {

// A question put to the user before a write.
struct ConfirmRequest
{
    QString title;
    QString message;
    QString confirmLabel;
    bool destructive = false;
};

// Answers a question: true only when the user confirmed. The views ask through the shared confirm
// dialog; without one set nothing is confirmed.
using Confirmer = std::function<QCoro::Task<bool>(ConfirmRequest)>;

// What the group info views report: a toast of one kind.
namespace group_info {
enum class Notice { Success, Error, Info };
} // namespace group_info

// Re-reads the member list of one group in `container`.
void reloadGroupMembers(ProviderContainer &container, const QString &groupId);

} // namespace kv
