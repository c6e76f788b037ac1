#pragma once

#include <QQuickItem>
#include <QQuickWindow>
#include <QString>
#include <QStringList>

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

// Whether a person could see the item: it and every item above it visible and not transparent, and it
// has a size.
inline bool isShown(QQuickItem *item)
{
    for (QQuickItem *i = item; i; i = i->parentItem())
        if (!i->isVisible() || i->opacity() <= 0)
            return false;
    return item && item->width() > 0 && item->height() > 0;
}

// The text an item shows: its `text`, or for a rich TextEdit (whose `text` is its document's HTML)
// the plain text a person reads.
inline QString shownText(QQuickItem *item)
{
    if (item && item->inherits("QQuickTextEdit")) {
        QString plain;
        const int length = item->property("length").toInt();
        QMetaObject::invokeMethod(item, "getText", Q_RETURN_ARG(QString, plain), Q_ARG(int, 0), Q_ARG(int, length));
        return plain;
    }
    const QVariant t = item ? item->property("text") : QVariant();
    return t.isValid() && t.typeId() == QMetaType::QString ? t.toString() : QString();
}

// Every non-empty shown text of the visible items under `root`, in tree order.
inline QStringList shownTexts(QQuickItem *root)
{
    QStringList out;
    if (!root || !root->isVisible())
        return out;
    const QString t = shownText(root);
    if (!t.isEmpty())
        out << t;
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children)
        out << shownTexts(child);
    return out;
}

// The shown texts of `item` and what it holds, joined by " | " (empty for no item).
inline QString textOf(QQuickItem *item)
{
    return item ? shownTexts(item).join(QStringLiteral(" | ")) : QString();
}

// The shown items under `root` with that object name, in tree order.
inline QList<QQuickItem *> shownItems(QQuickItem *root, const QString &name)
{
    QList<QQuickItem *> out;
    if (!root)
        return out;
    if (root->objectName() == name && isShown(root))
        out << root;
    const QList<QQuickItem *> children = root->childItems();
    for (QQuickItem *child : children)
        out << shownItems(child, name);
    return out;
}

} // namespace kv::test
