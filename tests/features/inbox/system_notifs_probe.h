#pragma once

// Feeds the system notifications store the channel's events.

#include "features/inbox/providers/system_notifs_notifier.h"

#include <QJsonObject>

namespace kv {

struct SystemNotifsProbe
{
    static void insert(SystemNotifsNotifier &n, const QJsonObject &row) { n.onInsert(row); }
    static void update(SystemNotifsNotifier &n, const QJsonObject &row) { n.onUpdate(row); }
};

} // namespace kv
