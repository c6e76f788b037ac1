#pragma once

#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace kv {

// The number on the application's launcher icon, sent as the "Update" signal of
// "com.canonical.Unity.LauncherEntry" on the session bus. Only a count different from the last one
// handed to the bus is sent. The bus connection is kept once open; when the bus cannot be reached, the
// next count sent tries to connect again.
class TaskbarBadgeService
{
public:
    TaskbarBadgeService() = delete;

    static inline const QString kObjectPath = QStringLiteral("/com/kestrovane/kestrovane");
    static inline const QString kInterface = QStringLiteral("com.canonical.Unity.LauncherEntry");
    static inline const QString kAppUri = QStringLiteral("application://com.kestrovane.kestrovane.desktop");

    // A negative count counts as 0. Completes once the signal is handed to the bus (or at once when
    // nothing is to be sent); a failure is logged, never reported to the caller.
    static QCoro::Task<> update(int count);

    // Tests: forgets the last count and the bus connection; the next send connects to `busAddress`
    // (the session bus when none).
    static void resetForTesting(std::optional<QString> busAddress = std::nullopt);
};

} // namespace kv
