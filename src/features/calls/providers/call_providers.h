#pragma once

#include "features/calls/models/call.h"
#include "state/provider.h"

#include <QObject>
#include <QString>

#include <optional>

namespace kv {

// The call in progress in this window. The call controller's own state (media, participants, screen
// share) joins it when calls are built; what other parts read today is the call itself.
struct CallState
{
    Call call;
};

// The id of the call ringing on this device, or none. Nothing sets an id yet; clear() is the one
// operation.
class IncomingCallController : public QObject
{
    Q_OBJECT
public:
    explicit IncomingCallController(QObject *parent = nullptr) : QObject(parent) {}

    const std::optional<QString> &state() const { return m_state; }
    // Sets the state to none only when it currently is `callId`; any other id stays.
    void clear(const QString &callId);

    // Calls: the call page of an incoming call rings this id.
    void setRinging(const QString &callId);

Q_SIGNALS:
    void stateChanged();

private:
    std::optional<QString> m_state;
};

// The owner of the call in progress in this window. No call is ever taken part in yet: the state stays
// none and no accept runs.
class CallController : public QObject
{
    Q_OBJECT
public:
    explicit CallController(QObject *parent = nullptr) : QObject(parent) {}

    const std::optional<CallState> &state() const { return m_state; }
    // True only while an accept of exactly this call runs on this device.
    bool isAcceptingCall(const QString &callId) const;

Q_SIGNALS:
    void stateChanged();

private:
    std::optional<CallState> m_state;
    std::optional<QString> m_accepting;
};

// App-wide: the ringing call id and the call in progress (its controller).
extern const Provider<IncomingCallController> incomingCallProvider;
extern const Provider<CallController> activeCallProvider;

} // namespace kv
