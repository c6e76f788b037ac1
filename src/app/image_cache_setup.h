#pragma once

class QQmlEngine;

namespace kv {

// Pictures the engine loads from the network go through the shared disk cache; chat attachments
// (under the object store's public address, never overwritten) are read from it without asking again.
// With a local backend on this machine, its plain-http pictures may be shown.
void useImageCache(QQmlEngine *engine);

} // namespace kv
