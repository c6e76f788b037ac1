#pragma once

#include <QString>

namespace kv {

// Secondary windows run in this process, each with its own view engine and provider container. Their
// media window runs the media feature's application and the call window the calls feature's; both start hidden.

// Starts the application of a window the registry created, by its argument (see windowKindFor).
void startSecondaryWindow(qint64 windowId, const QString &argument);
// From now on every window the registry creates starts its application; a closed one is torn down.
void installSecondaryWindowDispatch();
// How many secondary window applications run now.
int secondaryWindowCount();
// Closes and frees every secondary window application (views before their providers). Called before
// the application object goes: a window or engine left for static destruction outlives it and crashes.
void shutdownSecondaryWindows();

} // namespace kv
