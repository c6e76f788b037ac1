#pragma once

class QObject;

namespace kv {

// A process-wide object that holds a thread of Qt's own (a network access manager, the backend client)
// is deleted while the application object still exists, from the post routines its destructor runs
// first: as such an object closes, that thread delivers its last events, and an event that finds the
// application gone crashes the process on its way out. Objects go in the reverse order they came; one
// without a parent is given the application as its parent. The first hand-over registers the routine,
// so it runs after the routines registered later (post routines run last-registered first).
void deleteWithApplication(QObject *object);

template<typename T>
T *ownedByApplication(T *object)
{
    deleteWithApplication(object);
    return object;
}

} // namespace kv
