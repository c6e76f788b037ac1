#pragma once

#include <QDateTime>
#include <QString>

#include <functional>

namespace kv {

// The call debug log: every step of a call, one line each ("<local time> <message>"), in
// "call_debug_log.txt" of the documents folder. The first line of a run empties the file. A window with a
// relay sink (the call window) hands its lines to the main window instead of touching the file.

// Prints the message to the console, then relays it or appends it to the file. Never fails.
void callLog(const QString &message);
// Appends a line the call window relayed, stamped with this window's time; control characters in it are
// escaped so that it stays one line.
void appendRelayedLog(const QString &message);
// Starts the file anew (empty), unless a relay sink is installed.
void resetCallLogFile();

using CallLogSink = std::function<void(const QString &line)>;
// Installs (or, with an empty function, removes) the relay sink.
void setCallLogRelaySink(CallLogSink sink);

// The file's path: the documents folder's "call_debug_log.txt", or the folder set for tests.
QString callLogFilePath();
// Tests: the folder of the file ("" restores the documents folder) and a fresh run (the next line empties
// the file again).
void setCallLogDirectoryForTesting(const QString &dir);

// "2025-01-31T14:05:09.123456" (local time given, microseconds within the second), or
// "2025-01-31T14:05:09.123" when the microseconds beyond the millisecond are zero.
QString callLogStamp(const QDateTime &local, int microsecond);
// Text from another party made safe for one log line: CR, LF, tab and the other control characters
// written as escapes ("\n", "\r", "\t", "\u001b"), a backslash doubled. Linear in the length.
QString escapeLogText(const QString &text);

} // namespace kv
