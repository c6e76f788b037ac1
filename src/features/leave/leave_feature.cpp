#include "features/leave/leave_feature.h"

#include "features/leave/actions/leave_feature_actions.h"
#include "features/leave/providers/leave_providers.h"

namespace kv {

FeatureDescriptor leaveFeature()
{
    FeatureDescriptor d;
    d.name = QStringLiteral("leave");
    // The navigation rail's "Đơn xin phép" entry: requests waiting for the user's decision; 0 while the
    // count loads or failed.
    d.badges.insert(kBadgePendingApprovals, [](Ref &ref, std::function<void(int)> deliver) {
        ref.listen<AsyncValue<int>>(
            pendingApprovalCountProvider,
            [deliver = std::move(deliver)](const std::shared_ptr<AsyncValue<int>> &count) {
                deliver(count && count->hasValue() && !count->isLoading() && !count->hasError() ? count->value() : 0);
            },
            true);
    });
    d.install = [](ShellSources &) {
        static RoutedLeaveActions actions;
        setLeaveActions(&actions);
    };
    return d;
}

} // namespace kv
