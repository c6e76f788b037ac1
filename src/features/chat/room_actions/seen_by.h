#pragma once

#include "features/chat/providers/group_read_states.h"

#include <QDateTime>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QVariantList>

namespace kv {

// The members who have read up to a message (their last read at most 1 s before it), latest first,
// and those who have not, in the list's order.
struct SeenBySplit
{
    QList<MemberRead> seen;
    QList<MemberRead> notSeen;
};

SeenBySplit splitSeenBy(const QList<MemberRead> &members, const QDateTime &createdAt);

// The seen-by view of one message over the group's live read states: a member who reads while it is
// open moves to the seen section.
class SeenByState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariantList seen READ seen NOTIFY changed)
    Q_PROPERTY(QVariantList notSeen READ notSeen NOTIFY changed)
    Q_PROPERTY(QString seenHeader READ seenHeader NOTIFY changed)
    Q_PROPERTY(QString notSeenHeader READ notSeenHeader NOTIFY changed)

public:
    explicit SeenByState(QObject *parent = nullptr) : QObject(parent) {}
    SeenByState(GroupReadStatesNotifier *states, QDateTime createdAt, QObject *parent = nullptr);
    void setSource(GroupReadStatesNotifier *states, QDateTime createdAt);

    QVariantList seen() const;
    QVariantList notSeen() const;
    QString seenHeader() const;
    QString notSeenHeader() const;

Q_SIGNALS:
    void changed();

private:
    void update();

    QPointer<GroupReadStatesNotifier> m_states;
    QDateTime m_createdAt;
    SeenBySplit m_split;
};

} // namespace kv
