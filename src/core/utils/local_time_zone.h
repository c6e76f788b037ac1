#pragma once

namespace kv {

// Names the system's time zone file in TZ when TZ is unset. Without it, glibc looks at
// /etc/localtime again (a system call) on every conversion to or from local time, and the message
// and group lists convert every row's time. The price: a change of the system's zone while the
// program runs is seen at the next start. Call first thing in main, before any thread starts.
void pinLocalTimeZone();

} // namespace kv
