#include "app_calendar/mute_option.h"

namespace kv {

QString MuteOption::shownLabel() const
{
    if (label.isEmpty())
        return label;
    return label.left(1).toUpper() + label.mid(1);
}

const QList<MuteOption> &muteOptions()
{
    using std::chrono::seconds;
    static const QList<MuteOption> options{
        {QStringLiteral("trong 15 phút"), seconds(900), QStringLiteral("clock")},
        {QStringLiteral("trong 1 giờ"), seconds(3600), QStringLiteral("clock")},
        {QStringLiteral("trong 8 giờ"), seconds(28800), QStringLiteral("clock")},
        {QStringLiteral("trong 24 giờ"), seconds(86400), QStringLiteral("clock")},
        {QStringLiteral("đến khi tôi bật lại"), std::nullopt, QStringLiteral("bell-off")},
    };
    return options;
}

} // namespace kv
