/*
 * Keeps the app-wide state around a call: the ringing id, the minimized flag, the end screen's
 * state, the controller of the current call, and a joined-call id in the settings that outlasts
 * the process. The regular setters return early when nothing would change; otherwise they write
 * first and emit stateChanged() afterwards, so a slot that reads state() sees the new value. The
 * providers create these objects, and the one for the call controller also ties the controller's
 * release to its own disposal.
 */
#include "features/calls/providers/call_providers.h"

#include "supabase/supabase_client.h"

#include <QSettings>

namespace kv {

namespace {
const QString kJoinedCallKey = QStringLiteral("joined_call_id");
}

void IncomingCallController::clear(const QString &callId)
{
    // A late clear for call A leaves a ringing call B alone and emits nothing.
    if (!m_state || *m_state != callId)
        return;
    m_state.reset();
    Q_EMIT stateChanged();
}

void IncomingCallController::setStateForTesting(const std::optional<QString> &callId)
{
    m_state = callId;
    Q_EMIT stateChanged();
}

void CallMinimizedController::set(bool minimized)
{
    if (m_minimized == minimized)
        return;
    m_minimized = minimized;
    Q_EMIT stateChanged();
}

void CallEndedStateNotifier::setState(const std::optional<CallEndedState> &state)
{
    if (m_state == state)
        return;
    m_state = state;
    Q_EMIT stateChanged();
}

const Provider<IncomingCallController> incomingCallProvider{
    QStringLiteral("incomingCallProvider"), [](Ref &) { return std::make_shared<IncomingCallController>(); },
    ProviderLifetime::KeepAlive};

const Provider<CallMinimizedController> callMinimizedProvider{
    QStringLiteral("callMinimizedProvider"), [](Ref &) { return std::make_shared<CallMinimizedController>(); },
    ProviderLifetime::KeepAlive};

const Provider<CallEndedStateNotifier> callEndedStateProvider{
    QStringLiteral("callEndedStateProvider"), [](Ref &) { return std::make_shared<CallEndedStateNotifier>(); },
    ProviderLifetime::KeepAlive};

const Provider<CallEventListener> callEventListenerProvider{
    QStringLiteral("callEventListenerProvider"), [](Ref &) { return std::make_shared<CallEventListener>(); }};

const Provider<CallController> activeCallProvider{QStringLiteral("activeCallProvider"), [](Ref &ref) {
                                                      auto controller = std::make_shared<CallController>(ref);
                                                      // The dispose callback holds the controller weakly,
                                                      // so its registration does not keep the controller
                                                      // alive; if the controller is already gone, lock()
                                                      // yields null and nothing is left to release.
                                                      std::weak_ptr<CallController> weak = controller;
                                                      ref.onDispose([weak] {
                                                          if (auto c = weak.lock())
                                                              c->dispose();
                                                      });
                                                      return controller;
                                                  },
                                                  ProviderLifetime::KeepAlive};

const Provider<CallMediaEngine> callAgoraProvider{QStringLiteral("callAgoraProvider"), [](Ref &ref) {
                                                      // The value is an empty pointer in either case; the
                                                      // watch only makes this provider depend on the
                                                      // active call.
                                                      ref.watch(activeCallProvider);
                                                      return std::shared_ptr<CallMediaEngine>();
                                                  }};

QCoro::Task<std::optional<Call>> fetchCallById(QString callId)
{
    supabase::SupabaseClient *client = supabase::supabaseClient();
    if (!client)
        co_return std::nullopt;
    const auto answer = co_await client->from(QStringLiteral("calls")).select().eq(QStringLiteral("id"), callId).maybeSingle().execute();
    // A missing row is no error for maybeSingle(), so it is caught by the object check and gives
    // the same empty answer as a failed read.
    if (!answer.ok() || !answer.value().data.isObject())
        co_return std::nullopt;
    const Result<Call> call = Call::fromJson(answer.value().data.toObject());
    if (!call.ok())
        co_return std::nullopt;
    co_return call.value();
}

void JoinedCallMark::set(const QString &callId)
{
    QSettings().setValue(kJoinedCallKey, callId);
}

void JoinedCallMark::clear()
{
    QSettings().remove(kJoinedCallKey);
}

std::optional<QString> JoinedCallMark::value()
{
    const QVariant v = QSettings().value(kJoinedCallKey);
    // An invalid variant means that the key is absent, which keeps "no mark" apart from a stored
    // empty text.
    if (!v.isValid())
        return std::nullopt;
    return v.toString();
}

} // namespace kv
