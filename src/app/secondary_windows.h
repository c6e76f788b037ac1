#pragma once

#include <QString>

namespace kv {

// Secondary windows run in this process, each with its own view engine and provider container. Their
// applications (media viewer, call) are empty windows for now; the media window starts hidden.

// Starts the application of a window the registry created, by its argument (see windowKindFor).
void startSecondaryWindow(qint64 windowId, const QString &argument);
// From now on every window the registry creates starts its application; a closed one is torn down.
void installSecondaryWindowDispatch();
// Makes sure the hidden media window exists, creating it when needed. Called by the shell once after
// its first frame; cheap when the window is there.
void warmUpMediaWindow();
// How many secondary window applications run now.
int secondaryWindowCount();
// Closes and frees every secondary window application (views before their providers). Called before
// the application object goes: a window or engine left for static destruction outlives it and crashes.
void shutdownSecondaryWindows();

} // namespace kv
