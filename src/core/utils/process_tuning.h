#pragma once

namespace kv {

// Process-wide settings made first thing in main, before any thread starts; the benchmarks make them
// too, so that they measure what the program does.

// Names the system's time zone file in TZ when TZ is unset. Without it, glibc looks at
// /etc/localtime again (a system call) on every conversion to or from local time, and the message
// and group lists convert every row's time. The price: a change of the system's zone while the
// program runs is seen at the next start.
void pinLocalTimeZone();

// Keeps allocations of up to 512 KiB in the heap and lets up to 1 MiB of free memory stay there.
// glibc's defaults (128 KiB, adjusted as it goes) map and unmap a compressor's working memory for
// every file of an archive, and trim the heap after each: zipping a folder of small files took ten
// times longer than with these.
void tuneAllocator();

} // namespace kv
