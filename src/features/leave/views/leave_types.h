#pragma once

#include "features/leave/models/leave_request.h"

#include <QtQml/qqml.h>

namespace kv {

// The leave records as view types: views get them from the watches, never create them.

struct LeaveRequestForeign
{
    Q_GADGET
    QML_FOREIGN(kv::LeaveRequest)
    QML_VALUE_TYPE(leaveRequest)
};

} // namespace kv
