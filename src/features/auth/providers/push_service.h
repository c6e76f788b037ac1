#pragma once

#include <QString>

#include <QCoro/QCoroTask>

namespace kv {

// Remote push tokens. This platform never registers one (the remote push service is not started);
// it only removes this device's rows from `device_tokens` when the user signs out or deletes the
// account, so the backend stops addressing a device that no longer belongs to them.
class PushService
{
public:
    PushService() = delete;

    // The device name this platform reports for its token rows.
    static inline const QString kDeviceName = QStringLiteral("Unknown");

    // Deletes the user's `device_tokens` rows of this device. Always completes normally: a failure
    // is only logged.
    static QCoro::Task<> unregisterToken(QString userId);
};

} // namespace kv
