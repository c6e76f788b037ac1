#include "utils/application_owned.h"

#include <QCoreApplication>
#include <QList>
#include <QPointer>

#include <utility>

namespace kv {

namespace {

QList<QPointer<QObject>> &owned()
{
    static QList<QPointer<QObject>> objects;
    return objects;
}

void deleteOwned()
{
    QList<QPointer<QObject>> objects = std::exchange(owned(), {});
    while (!objects.isEmpty())
        delete objects.takeLast().data();
}

} // namespace

void deleteWithApplication(QObject *object)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!object || !app)
        return; // without an application there is nothing to outlive
    static const bool routineAdded = [] {
        qAddPostRoutine(deleteOwned);
        return true;
    }();
    Q_UNUSED(routineAdded);
    if (!object->parent() && object->thread() == app->thread())
        object->setParent(app);
    owned().removeAll(nullptr);
    owned().append(object);
}

} // namespace kv
