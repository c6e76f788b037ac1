/*
 * Connects two badge sources to the counts behind the tiles. The constructor subscribes once per
 * key, and later reports arrive through callbacks that store the number and signal the view.
 */
#include "features/settings/more/more_counts.h"

#include "feature/shell_sources.h"

#include <QPointer>

namespace kv {

MoreCounts::MoreCounts(Ref &ref, QObject *parent) : QObject(parent)
{
    const ShellSources &sources = shellSources();
    QPointer<MoreCounts> self(this);
    const auto bind = [&](const QString &key, int MoreCounts::*field) {
        const auto it = sources.badges.constFind(key);
        // Without an installed source the field stays 0, which badgeText turns into no badge.
        if (it == sources.badges.cend() || !it.value())
            return;
        // The callback may outlive this object, hence the guarded pointer.
        it.value()(ref, [self, field](int value) {
            if (!self || self->*field == value)
                return;
            self->*field = value;
            Q_EMIT self->countsChanged();
        });
    };
    bind(kBadgePendingApprovals, &MoreCounts::m_approvals);
    bind(kBadgeTodayEvents, &MoreCounts::m_events);
}

QString MoreCounts::badgeText(int count)
{
    return count >= 1 ? QString::number(count) : QString();
}

const Provider<MoreCounts> moreCountsProvider{
    QStringLiteral("moreCountsProvider"), [](Ref &ref) { return std::make_shared<MoreCounts>(ref); }};

} // namespace kv
