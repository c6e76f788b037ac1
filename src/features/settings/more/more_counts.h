#pragma once

#include "state/provider.h"

#include <QObject>
#include <QString>

namespace kv {

// The counts the "Khác" page shows on its tiles: leave requests waiting for the user's approval and
// today's remaining calendar events, from the badge sources their features install. A count still
// loading, failed or absent reads as no badge.
class MoreCounts : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString approvalsBadge READ approvalsBadge NOTIFY countsChanged)
    Q_PROPERTY(QString eventsBadge READ eventsBadge NOTIFY countsChanged)
public:
    explicit MoreCounts(Ref &ref, QObject *parent = nullptr);

    // The count in plain digits when it is 1 or more, otherwise "" (no badge). No cap.
    static QString badgeText(int count);

    QString approvalsBadge() const { return badgeText(m_approvals); }
    QString eventsBadge() const { return badgeText(m_events); }

Q_SIGNALS:
    void countsChanged();

private:
    int m_approvals = 0;
    int m_events = 0;
};

extern const Provider<MoreCounts> moreCountsProvider;

} // namespace kv
