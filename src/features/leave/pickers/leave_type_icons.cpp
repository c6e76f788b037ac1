/*
 * Two fixed lookup tables, one from a leave code to its icon name and one listing the codes under
 * their titles. Each is a function-local static, built on the first call and kept for the rest of
 * the run. The tables do not refer to each other, so a new code needs an entry in both.
 */
#include "features/leave/pickers/leave_type_icons.h"

#include <QHash>

namespace kv {

QString leaveTypeIcon(const QString &code)
{
    static const QHash<QString, QString> icons{
        {QStringLiteral("annual"), QStringLiteral("beach")},
        {QStringLiteral("unpaid"), QStringLiteral("minus-circle")},
        {QStringLiteral("sick"), QStringLiteral("plus-circle")},
        {QStringLiteral("regime"), QStringLiteral("sparkles")},
        {QStringLiteral("maternity"), QStringLiteral("account-plus")},
        {QStringLiteral("comp_off"), QStringLiteral("sync")},
        {QStringLiteral("late"), QStringLiteral("clock")},
        {QStringLiteral("early_leave"), QStringLiteral("logout")},
        {QStringLiteral("out"), QStringLiteral("arrow-right")},
        {QStringLiteral("business_trip"), QStringLiteral("airplane-takeoff")},
        {QStringLiteral("remote"), QStringLiteral("monitor")},
    };
    // "other" has no entry above and takes this default, as does a code found only in the groups.
    return icons.value(code, QStringLiteral("dots-horizontal"));
}

const QList<LeaveTypeGroup> &leaveTypeGroups()
{
    static const QList<LeaveTypeGroup> groups{
        {QStringLiteral("Nghỉ"),
         {QStringLiteral("annual"), QStringLiteral("unpaid"), QStringLiteral("sick"), QStringLiteral("regime"),
          QStringLiteral("maternity"), QStringLiteral("comp_off")}},
        {QStringLiteral("Lệch giờ trong ngày"), {QStringLiteral("late"), QStringLiteral("early_leave"), QStringLiteral("out")}},
        {QStringLiteral("Vẫn làm việc"), {QStringLiteral("business_trip"), QStringLiteral("remote")}},
        {QStringLiteral("Khác"), {QStringLiteral("other")}},
    };
    // The reference stays valid after the call because groups is static.
    return groups;
}

} // namespace kv
