#pragma once

#include <QString>

namespace kv {

// The icon font's character for a card icon named as in the toolkit's icon set ("more_time",
// "task_alt", …), approximated by the nearest icon of the app's font; "" for an unknown name.
QString cardIconGlyph(const QString &name);

} // namespace kv
