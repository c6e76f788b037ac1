#pragma once

#include "features/calls/engine/call_engine.h"
#include "features/calls/models/call.h"
#include "features/calls/models/call_state.h"
#include "state/provider.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <optional>

namespace kv {

class CallController;

// The id of the call ringing on this device, or none. Nothing sets an id: the state starts empty and
// clear() is the one operation.
class IncomingCallController : public QObject
{
    Q_OBJECT
public:
    explicit IncomingCallController(QObject *parent = nullptr) : QObject(parent) {}

    const std::optional<QString> &state() const { return m_state; }
    // Sets the state to none only when it currently is `callId`; any other id stays.
    void clear(const QString &callId);

    // Tests stand in for a ringing call.
    void setStateForTesting(const std::optional<QString> &callId);

Q_SIGNALS:
    void stateChanged();

private:
    std::optional<QString> m_state;
};

// Whether the call screen is minimized.
class CallMinimizedController : public QObject
{
    Q_OBJECT
public:
    explicit CallMinimizedController(QObject *parent = nullptr) : QObject(parent) {}

    bool state() const { return m_minimized; }
    void minimize() { set(true); }
    void expand() { set(false); }

Q_SIGNALS:
    void stateChanged();

private:
    void set(bool minimized);
    bool m_minimized = false;
};

// The end-screen state of the call that just ended, or none. Set directly by its users.
class CallEndedStateNotifier : public QObject
{
    Q_OBJECT
public:
    explicit CallEndedStateNotifier(QObject *parent = nullptr) : QObject(parent) {}

    const std::optional<CallEndedState> &state() const { return m_state; }
    void setState(const std::optional<CallEndedState> &state);

Q_SIGNALS:
    void stateChanged();

private:
    std::optional<CallEndedState> m_state;
};

// Marker value of the provider the shell watches while someone is signed in.
struct CallEventListener
{
};

// App-wide call state of the main window.
extern const Provider<IncomingCallController> incomingCallProvider;
extern const Provider<CallMinimizedController> callMinimizedProvider;
extern const Provider<CallEndedStateNotifier> callEndedStateProvider;
extern const Provider<CallEventListener> callEventListenerProvider;
extern const Provider<CallController> activeCallProvider;
// The media engine the controller holds: in the main window always none (the engine runs in the call
// window).
extern const Provider<CallMediaEngine> callAgoraProvider;

// The `calls` row with that id, or none when there is none or the read fails in any way.
QCoro::Task<std::optional<Call>> fetchCallById(QString callId);

// The preference "joined_call_id": the call this installation has joined.
class JoinedCallMark
{
public:
    JoinedCallMark() = delete;
    static void set(const QString &callId);
    static void clear();
    static std::optional<QString> value();
};

} // namespace kv

#include "features/calls/providers/call_controller.h"
