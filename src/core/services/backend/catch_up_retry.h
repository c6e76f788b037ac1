#pragma once

#include "state/provider.h"
#include "utils/result.h"

#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>

namespace kv {

namespace catch_up {
inline constexpr qint64 kFirstDelayMs = 1000;
inline constexpr qint64 kMaxDelayMs = 30000;
} // namespace catch_up

// Catch-up after a realtime channel is subscribed again (a guard's onResubscribed): what was missed
// while the link was down must arrive, so a failed reload is tried again rather than only logged.
//
// Runs `attempt` until it succeeds, waiting 1, 2, 4, 8, 16 and then 30 s after each failure, on the
// process clock. It stops without another attempt once `owner` reads false (the owner was disposed),
// the signed-in user of the process backend client is no longer the one it started with (signed out,
// or another account), or an attempt was cancelled. Each failure is logged with `what`. The result
// tells whether an attempt succeeded.
//
//   retryCatchUp(QStringLiteral("group list"), m_ref.liveness(), [this] { return reloadList(); });
QCoro::Task<bool> retryCatchUp(QString what, Liveness owner, std::function<QCoro::Task<Result<void>>()> attempt);

// An attempt whose owner is gone: a cancelled result, which ends the retries.
QCoro::Task<Result<void>> cancelledAttempt();

// One owner's catch-up, started each time its channel is subscribed again. The first start runs
// retryCatchUp; a start while those retries run makes one more attempt beside them (what was missed
// after the running attempt was sent), its failure left to the next resubscription.
//
//   m_catchUp.start(QStringLiteral("tag"), m_ref.liveness(), [self] { ... return self->reloadOnce(); });
class CatchUp
{
public:
    void start(QString what, Liveness owner, std::function<QCoro::Task<Result<void>>()> attempt);
    bool isRunning() const { return *m_running; }

private:
    std::shared_ptr<bool> m_running = std::make_shared<bool>(false); // outlives the owner's object
};

} // namespace kv
