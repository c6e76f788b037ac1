#pragma once

#include "features/duty/models/duty_roster.h"

#include <QtQml/qqml.h>

namespace kv {

// The duty records as view types: views get them from the watches, never create them.

struct DutyRosterForeign
{
    Q_GADGET
    QML_FOREIGN(kv::DutyRoster)
    QML_VALUE_TYPE(dutyRoster)
};

struct DutyRosterLogForeign
{
    Q_GADGET
    QML_FOREIGN(kv::DutyRosterLog)
    QML_VALUE_TYPE(dutyRosterLog)
};

} // namespace kv
