#pragma once

#include <QDateTime>
#include <QJsonObject>

namespace kv::devbackend {

// The demo leave requests, made relative to `now` in local time: two pending requests waiting for
// an.nguyen (one of them already started), an approved, a rejected and a cancelled one, and a pending
// request of an.nguyen's own waiting for binh.tran; and the approver pool drawn from the board group
// (an.nguyen, binh.tran, cuong.le) with one former, inactive approver. Added to `tables`
// (leave_requests, leave_approver_pool).
void addLeaveSeed(QJsonObject &tables, const QDateTime &now);

} // namespace kv::devbackend
