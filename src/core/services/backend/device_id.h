#pragma once

#include <QString>

namespace kv {

// One random id per installation, kept in the preferences under "device_session_id": used by
// presence and calls to tell this device's sessions apart.
class DeviceId
{
public:
    // The id: 16 secure random bytes as 32 lower-case hex digits, made and stored on first use (or when
    // the stored value is missing or empty), then cached for the life of the process.
    static QString get();

    // Forgets the in-memory copy (tests simulate a restart).
    static void resetCacheForTesting();
};

} // namespace kv
