#pragma once

#include <QObject>
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <QCoro/QCoroTask>

class QQuickItem;

namespace kv {

// The nearest item at or above `context` in its object tree (a QML object declared in an item has that
// item as parent), or null.
QQuickItem *taskSheetItem(QObject *context);

// Opens `body` (a QML file of Kestrovane.Tasks, e.g. "sections/MemberPickerSheet.qml") in an adaptive sheet
// over the window of `context` — a dialog from 900 px, a bottom sheet below — with `state` as the body's
// state (reached as `host.state`). Answers the value the body closed the sheet with; none when dismissed, or
// at once when there is no window to open it in. `state` stays the caller's.
QCoro::Task<QVariant> showTaskSheet(QObject *context, QString body, QObject *state, QVariantMap options);

} // namespace kv
