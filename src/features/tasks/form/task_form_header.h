#pragma once

#include "state/provider.h"

#include <QObject>

#include <functional>

namespace kv {

// Where the open task form publishes its save button for the desktop window chrome (wide windows): the
// form that owns the state, its saving flag and its save action (none while saving). Empty at start;
// the chrome shows the button only while a form owns it.
class TaskFormHeaderNotifier : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool active READ active NOTIFY changed)
    Q_PROPERTY(bool saving READ saving NOTIFY changed)

public:
    bool active() const { return m_owner != 0; }
    bool saving() const { return m_saving; }
    // The form that published the state (a number each form takes for itself), 0 when empty.
    quint64 owner() const { return m_owner; }

    // Sets the state unless it already is this form's with the same saving flag.
    void publish(quint64 owner, bool saving, std::function<void()> onSave);
    // Empties the state when `owner` published it; a form opened meanwhile keeps its button.
    void clearIfOwnedBy(quint64 owner);
    // The chrome's button: runs the save action, nothing while saving or empty.
    Q_INVOKABLE void save();

Q_SIGNALS:
    void changed();

private:
    quint64 m_owner = 0;
    bool m_saving = false;
    std::function<void()> m_onSave;
};

// App-wide; stays alive when no screen watches it.
extern const Provider<TaskFormHeaderNotifier> taskFormHeaderProvider;

} // namespace kv
