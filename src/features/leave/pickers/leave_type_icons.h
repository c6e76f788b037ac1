#pragma once

// The leave types as the pickers and rows show them: their icons and the groups of the type sheet.

#include <QList>
#include <QString>
#include <QStringList>

namespace kv {

// The icon of a leave type; "dots-horizontal" for "other" and any unknown code.
QString leaveTypeIcon(const QString &code);

struct LeaveTypeGroup
{
    QString title;
    QStringList codes;
};
// "Nghỉ", "Lệch giờ trong ngày", "Vẫn làm việc", "Khác" with their twelve codes, in sheet order.
const QList<LeaveTypeGroup> &leaveTypeGroups();

} // namespace kv
