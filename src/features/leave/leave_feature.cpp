/*
 * Builds the descriptor that plugs the leave pages, the approvals badge and the chat card actions
 * into the app. The badge callback and `install` are only stored here: the first subscribes to the
 * count when it is invoked, the second registers the card actions.
 */
#include "features/leave/leave_feature.h"

#include "features/leave/actions/leave_feature_actions.h"
#include "features/leave/providers/leave_providers.h"

namespace kv {

FeatureDescriptor leaveFeature()
{
    FeatureDescriptor d;
    d.name = QStringLiteral("leave");
    // "/leaves", "/leaves/new" and "/leaves/:id".
    const QString title = QStringLiteral("Đơn xin phép");
    d.pages.append({QStringLiteral("LeavesPage"), QUrl(QStringLiteral("qrc:/Kestrovane/Leave/LeavesPage.qml")), title});
    d.pages.append({QStringLiteral("LeaveFormPage"), QUrl(QStringLiteral("qrc:/Kestrovane/Leave/LeaveFormPage.qml")), title});
    d.pages.append({QStringLiteral("LeaveDetailPage"), QUrl(QStringLiteral("qrc:/Kestrovane/Leave/LeaveDetailPage.qml")), title});
    // The navigation rail's "Đơn xin phép" entry: requests waiting for the user's decision; 0 while the
    // count loads or failed.
    d.badges.insert(kBadgePendingApprovals, [](Ref &ref, std::function<void(int)> deliver) {
        ref.listen<AsyncValue<int>>(
            pendingApprovalCountProvider,
            [deliver = std::move(deliver)](const std::shared_ptr<AsyncValue<int>> &count) {
                // Holding a value is not enough: a count that is reloading or has failed delivers
                // 0 even if an earlier number is still there.
                deliver(count && count->hasValue() && !count->isLoading() && !count->hasError() ? count->value() : 0);
            },
            true);
    });
    d.install = [](ShellSources &) {
        // Static because only its address is handed over, and that must stay valid after the
        // lambda returns.
        static RoutedLeaveActions actions;
        setLeaveActions(&actions);
    };
    return d;
}

} // namespace kv
