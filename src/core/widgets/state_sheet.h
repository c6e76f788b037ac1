#pragma once

#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <QCoro/QCoroTask>

class QObject;
class QQmlComponent;
class QQuickItem;

namespace kv {

// The nearest item at or above `context` in its object tree (a QML object declared in an item has that
// item as parent), or null.
QQuickItem *nearestItem(QObject *context);

// Opens `builder` with `Sheets.showAdaptiveSheet` over the window of `context`: a dialog on wide windows,
// a bottom sheet below. Answers the sheet, or null (with the reason in `error`) when it cannot open.
QObject *openAdaptiveSheet(QQuickItem *context, QQmlComponent *builder, const QVariantMap &options, QString *error);

// Who keeps a sheet's state: the caller (it reads the state after the answer and deletes it), or the
// sheet (the state goes with it, also when it cannot open).
enum class SheetState { CallerKeeps, GoesWithSheet };

// Opens `body` (a QML file reached by URL) in a `StateSheetHost` in an adaptive sheet over the window of
// `context`, with `state` as the body's `host.state`. Answers the value the body closed the sheet with;
// none when dismissed, or at once when there is no window to open it in.
QCoro::Task<QVariant> showStateSheet(QObject *context, QUrl body, QObject *state, QVariantMap options, SheetState owner);

} // namespace kv
