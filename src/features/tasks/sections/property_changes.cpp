/*
 * Decides who may change a task's due, owners and members, and turns a current and a chosen value
 * into the activity text or the ids to invite. The functions hold no state and write nothing; they
 * only work on the values passed in. Membership is tested through sets of ids, while texts and
 * results follow the order of the lists.
 */
#include "features/tasks/sections/property_changes.h"

#include "utils/text/formatters.h"

#include <QHash>
#include <QSet>

namespace kv {

using namespace Qt::Literals::StringLiterals;

bool mayChangeDueAndOwners(const Task &task, const std::optional<QString> &me)
{
    // No user and an empty id both refuse before the task is asked.
    return me && !me->isEmpty() && task.isOneOfOwners(*me);
}

bool mayChangeMembers(const Task &task, const std::optional<QString> &me)
{
    if (!me || me->isEmpty())
        return false;
    return task.createdBy() == *me || task.isOneOfOwners(*me) || idsOf(task.assigneeList()).contains(*me);
}

bool showsOwnersRow(const Task &task)
{
    const QStringList owners = task.ownerIds();
    // With creator "a": owners ["a"] hide the row, ["b"] or ["a", "b"] show it, and no owners hide
    // it.
    return owners.size() >= 2 || (owners.size() == 1 && owners.first() != task.createdBy());
}

QStringList idsOf(const QList<MiniProfile> &people)
{
    QStringList out;
    for (const MiniProfile &p : people)
        if (p.id() && !p.id()->isEmpty())
            out.append(*p.id());
    return out;
}

std::optional<QString> dueChangeDetail(const std::optional<QDateTime> &current, const std::optional<QDateTime> &chosen)
{
    if (!current && !chosen)
        return std::nullopt;
    // Instants are compared, so the same moment written in two time zones is no change.
    if (current && chosen && current->toMSecsSinceEpoch() == chosen->toMSecsSinceEpoch())
        return std::nullopt;
    if (!current)
        return u"Đặt hạn chót: "_s + Formatters::dateTime(*chosen);
    if (!chosen)
        return u"Xoá hạn chót (cũ: "_s + Formatters::dateTime(*current) + u")"_s;
    // Both dates are present by now; the checks above have returned for every other case.
    return u"Đổi hạn chót: "_s + Formatters::dateTime(*current) + u" → "_s + Formatters::dateTime(*chosen);
}

bool samePeople(const QStringList &a, const QStringList &b)
{
    // Sets also drop repeats: ["a", "a", "b"] and ["b", "a"] are the same people.
    return QSet<QString>(a.begin(), a.end()) == QSet<QString>(b.begin(), b.end());
}

QString peopleChangeDetail(const QStringList &current, const QStringList &chosen, const QList<Profile> &candidates)
{
    QHash<QString, QString> names;
    for (const Profile &p : candidates)
        names.insert(p.id(), p.displayName());
    const QSet<QString> before(current.begin(), current.end());
    const QSet<QString> after(chosen.begin(), chosen.end());
    QStringList added;
    QStringList removed;
    for (const QString &id : chosen)
        if (!before.contains(id))
            added.append(names.value(id, u"Ai đó"_s));
    for (const QString &id : current)
        if (!after.contains(id))
            removed.append(names.value(id, u"Ai đó"_s));
    QStringList parts;
    if (!added.isEmpty())
        parts.append(u"Thêm: "_s + added.join(u", "_s));
    if (!removed.isEmpty())
        parts.append(u"Gỡ: "_s + removed.join(u", "_s));
    // Nothing added or removed gives an empty string; the separator appears only when both parts
    // exist.
    return parts.join(u" · "_s);
}

QStringList invitedMembers(const QStringList &current, const QStringList &chosen, const std::optional<QString> &me)
{
    const QSet<QString> before(current.begin(), current.end());
    QStringList out;
    // An id repeated in the chosen list is invited once, at its first place.
    for (const QString &id : chosen)
        if (!before.contains(id) && (!me || id != *me) && !out.contains(id))
            out.append(id);
    return out;
}

} // namespace kv
