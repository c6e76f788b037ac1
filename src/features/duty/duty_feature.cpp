#include "features/duty/duty_feature.h"

#include "features/duty/actions/duty_feature_actions.h"
#include "features/duty/providers/duty_calendar_source.h"

namespace kv {

FeatureDescriptor dutyFeature()
{
    FeatureDescriptor d;
    d.name = QStringLiteral("duty");
    // "/calendar/new", "/calendar/:id/edit" and "/duty-roster/:id/edit": one form for events and the
    // roster, which lives here because it writes both.
    d.pages.append({QStringLiteral("EventFormPage"), QUrl(QStringLiteral("qrc:/Kestrovane/Duty/EventFormPage.qml")),
                    QStringLiteral("Lịch")});
    d.pages.append({QStringLiteral("DutyRosterDetailPage"),
                    QUrl(QStringLiteral("qrc:/Kestrovane/Duty/DutyRosterDetailPage.qml")), QStringLiteral("Kestrovane")});
    d.pages.append({QStringLiteral("DutyRosterReportPage"),
                    QUrl(QStringLiteral("qrc:/Kestrovane/Duty/DutyRosterReportPage.qml")), QStringLiteral("Kestrovane")});
    d.install = [](ShellSources &) {
        static RoutedDutyRosterActions actions;
        setDutyRosterActions(&actions);
        // The calendar's month cells and day list show the roster through their own seam.
        installDutyCalendarSource();
    };
    return d;
}

} // namespace kv
