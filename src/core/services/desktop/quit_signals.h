#pragma once

#include <functional>

namespace kv {

// The end signals a session sends a program (SIGTERM at logout or shutdown, SIGHUP when its terminal
// goes, SIGINT from Ctrl+C) become an ordinary quit on the UI thread, so that the program leaves as
// from the tray's "Thoát hẳn": last seen written, the agent bridge stopped. The handler only writes
// one byte to a pipe; a socket notifier reads it in the event loop and calls `quit` once. Returns false
// when the pipe or the handlers could not be set up (the signals then keep their default action).
bool quitOnEndSignals(std::function<void()> quit);

} // namespace kv
