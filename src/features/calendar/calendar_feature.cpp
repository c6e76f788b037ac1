/*
 * Builds the calendar's feature descriptor from two QML pages and one badge, whose number is fed
 * by a listener on todayEventCountProvider.
 */
#include "features/calendar/calendar_feature.h"

#include "features/calendar/providers/calendar_views_state.h"

namespace kv {

FeatureDescriptor calendarFeature()
{
    FeatureDescriptor d;
    d.name = QStringLiteral("calendar");
    d.pages.append({QStringLiteral("CalendarPage"), QUrl(QStringLiteral("qrc:/Kestrovane/Calendar/CalendarPage.qml")),
                    QStringLiteral("Lịch")});
    d.pages.append({QStringLiteral("EventDetailPage"),
                    QUrl(QStringLiteral("qrc:/Kestrovane/Calendar/EventDetailPage.qml")), QStringLiteral("Chi tiết lịch")});
    // The navigation rail's "Lịch" entry: today's events that have not ended yet.
    d.badges.insert(kBadgeTodayEvents, [](Ref &ref, std::function<void(int)> deliver) {
        // A null count is delivered as 0, so the badge gets a number on each notification.
        // `deliver` is moved into the listener because it is called after this lambda has
        // returned.
        ref.listen<int>(
            todayEventCountProvider,
            [deliver = std::move(deliver)](const std::shared_ptr<int> &count) { deliver(count ? *count : 0); }, true);
    });
    return d;
}

} // namespace kv
