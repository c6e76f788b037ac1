#include "app/qml_census.h"

#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSet>
#include <QUrl>

namespace kv {

QmlCensus takeQmlCensus(QObject *root)
{
    QmlCensus census;
    QSet<QObject *> seen;
    QList<QObject *> pending{root};
    // Objects hang off their QObject parent, items that a view or a popup reparents off their
    // visual parent: both are followed.
    while (!pending.isEmpty()) {
        QObject *object = pending.takeLast();
        if (!object || seen.contains(object))
            continue;
        seen.insert(object);
        if (const QQmlContext *context = qmlContext(object)) {
            ++census.objects;
            ++census.objectsByDocument[context->baseUrl().toString()];
        }
        pending.append(object->children());
        if (const auto *item = qobject_cast<QQuickItem *>(object)) {
            const QList<QQuickItem *> children = item->childItems();
            pending.append(QList<QObject *>(children.cbegin(), children.cend()));
        } else if (const auto *window = qobject_cast<QQuickWindow *>(object)) {
            pending.append(window->contentItem());
        }
    }
    census.documents = int(census.objectsByDocument.size());
    return census;
}

} // namespace kv
