#pragma once

#include <QQuickItem>
#include <QQuickWindow>
#include <QString>

namespace kv::test {

// By object name, through the visual item tree: items made by loaders, repeaters and delegates, and
// popup contents, are not always object children of the scene that shows them.
inline QQuickItem *findItem(QQuickItem *item, const QString &name)
{
    if (!item)
        return nullptr;
    if (item->objectName() == name)
        return item;
    const QList<QQuickItem *> children = item->childItems();
    for (QQuickItem *child : children) {
        if (QQuickItem *hit = findItem(child, name))
            return hit;
    }
    return nullptr;
}

// By object name under a window or an item: its object children first, then its visual tree.
inline QQuickItem *findItem(QObject *root, const QString &name)
{
    if (!root)
        return nullptr;
    if (auto *hit = root->findChild<QQuickItem *>(name))
        return hit;
    if (auto *window = qobject_cast<QQuickWindow *>(root))
        return findItem(window->contentItem(), name);
    return findItem(qobject_cast<QQuickItem *>(root), name);
}

} // namespace kv::test
