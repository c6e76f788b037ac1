#pragma once

#include <QString>

namespace kv {

// A running time as a clock shows it: "mm:ss" under an hour ("00:00", "05:09"), "h:mm:ss" from an hour
// on ("1:02:03"). A negative time reads as zero.
QString clockText(qint64 seconds);

} // namespace kv
