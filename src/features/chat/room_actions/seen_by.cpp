/*
 * Splits a group's members into those who have read one message and those who have not, and turns
 * both lists into rows and headers for the view. setSource() picks the notifier and the message's
 * time, update() redoes the split on each stateChanged, and the getters format the stored split.
 * While the states are absent, have no value or are loading, the split is empty and the headers
 * count 0.
 */
#include "features/chat/room_actions/seen_by.h"

#include "utils/text/relative_time.h"

#include <QVariantMap>

#include <algorithm>

namespace kv {

SeenBySplit splitSeenBy(const QList<MemberRead> &members, const QDateTime &createdAt)
{
    SeenBySplit out;
    for (const MemberRead &m : members) {
        // A read at 10:00:04.200 plus 1 s reaches a message created at 10:00:05.000, so it counts
        // as seen; one at 10:00:03.900 does not. An invalid createdAt puts everyone in notSeen.
        if (m.lastReadAt && createdAt.isValid() && m.lastReadAt->addMSecs(1000) >= createdAt)
            out.seen << m;
        else
            out.notSeen << m;
    }
    // Dereferencing lastReadAt relies on the test above: only members that have one enter `seen`.
    // Equal times keep the list's order.
    std::stable_sort(out.seen.begin(), out.seen.end(),
                     [](const MemberRead &a, const MemberRead &b) { return *a.lastReadAt > *b.lastReadAt; });
    return out;
}

SeenByState::SeenByState(GroupReadStatesNotifier *states, QDateTime createdAt, QObject *parent) : QObject(parent)
{
    setSource(states, std::move(createdAt));
}

void SeenByState::setSource(GroupReadStatesNotifier *states, QDateTime createdAt)
{
    // Without this the old notifier would keep triggering update(), and setting the same one twice
    // would connect it twice.
    if (m_states)
        disconnect(m_states, nullptr, this, nullptr);
    m_states = states;
    m_createdAt = std::move(createdAt);
    if (states)
        connect(states, &GroupReadStatesNotifier::stateChanged, this, &SeenByState::update);
    update();
}

void SeenByState::update()
{
    const bool ready = m_states && m_states->state().hasValue() && !m_states->state().isLoading();
    m_split = ready ? splitSeenBy(m_states->state().value(), m_createdAt) : SeenBySplit();
    Q_EMIT changed();
}

namespace {
QVariantList rows(const QList<MemberRead> &list, bool withTime)
{
    QVariantList out;
    for (const MemberRead &m : list) {
        QVariantMap row{{QStringLiteral("userId"), m.userId},
                        {QStringLiteral("name"), m.displayName},
                        {QStringLiteral("avatarUrl"), m.avatarUrl.value_or(QString())}};
        if (withTime && m.lastReadAt)
            row.insert(QStringLiteral("detail"), QString(QStringLiteral("Đã xem ") + RelativeTimeFormatter::format(*m.lastReadAt)));
        out << row;
    }
    return out;
}
} // namespace

QVariantList SeenByState::seen() const
{
    return rows(m_split.seen, true);
}

QVariantList SeenByState::notSeen() const
{
    return rows(m_split.notSeen, false);
}

QString SeenByState::seenHeader() const
{
    return (QStringLiteral("Đã xem · ") + QString::number(m_split.seen.size())).toUpper();
}

QString SeenByState::notSeenHeader() const
{
    return (QStringLiteral("Chưa xem · ") + QString::number(m_split.notSeen.size())).toUpper();
}

} // namespace kv
