#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

namespace kv::ChatSidePanel {

Q_NAMESPACE
QML_ELEMENT

// What the wide chat pane shows beside the selected chat: nothing, the thread of the open topic or the
// group's info. An open topic wins over the info panel.
enum Kind { None, Topic, Info };
Q_ENUM_NS(Kind)

} // namespace kv::ChatSidePanel
