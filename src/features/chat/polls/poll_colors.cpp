/*
 * Supplies the poll views' colours and relays the theme's change signal, so that bindings on the
 * two theme-dependent colours are read again.
 */
#include "features/chat/polls/poll_colors.h"

#include "theme/app_theme.h"

#include <QQmlEngine>

namespace kv {

PollColors::PollColors(QObject *parent) : QObject(parent)
{
    connect(AppTheme::instance(), &AppTheme::changed, this, &PollColors::changed);
}

PollColors *PollColors::create(QQmlEngine *, QJSEngine *)
{
    static PollColors *colors = new PollColors;
    // An object handed to QML without a parent could otherwise be deleted by the engine, leaving
    // the static pointer dangling.
    QQmlEngine::setObjectOwnership(colors, QQmlEngine::CppOwnership);
    return colors;
}

bool PollColors::dark() const
{
    return AppTheme::instance()->dark();
}

QColor PollColors::track() const
{
    return dark() ? QColor::fromRgbF(1, 1, 1, 0.08f) : QColor::fromRgba(0xFFE8F7EF);
}

QColor PollColors::tint() const
{
    QColor c = green();
    c.setAlphaF(dark() ? 0.22f : 0.10f);
    return c;
}

} // namespace kv
