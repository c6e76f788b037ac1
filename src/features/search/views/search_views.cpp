/*
 * Ties the search controller to QML: its errors become toasts, and the providers are attached once
 * QML has completed the object. Highlighting reads the current query at each call, so views must
 * ask again after it changes.
 */
#include "features/search/views/search_views.h"

#include "features/search/search_links.h"
#include "views/provider_watch.h"
#include "widgets/toast_controller.h"

#include <QQmlEngine>

namespace kv {

SearchState::SearchState(QObject *parent) : SearchController(parent)
{
    connect(this, &SearchController::errorRaised, this,
            [](const QString &message) { ToastController::instance()->showAppError(message); });
}

void SearchState::componentComplete()
{
    ProviderScope *scope = ProviderWatch::scopeOf(qmlEngine(this));
    attach(scope ? &scope->container() : nullptr);
}

QString SearchState::highlighted(const QString &text, const QString &colorName) const
{
    return highlightedStyledText(text, query(), colorName);
}

} // namespace kv
