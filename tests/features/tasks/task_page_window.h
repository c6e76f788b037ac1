#pragma once
// A task page in a window of its own for view tests, and the lookups those tests share.
#include "quick_find.h"
#include "state/provider_scope.h"
#include "views/provider_watch.h"

#include <QPointer>
#include <QQmlApplicationEngine>
#include <QQmlComponent>
#include <QQuickItem>
#include <QQuickWindow>

namespace kv::test {

using namespace Qt::Literals::StringLiterals;

// The page in a window of its own, on a provider scope of its own.
struct PageWindow
{
    ProviderScope scope;
    QQmlApplicationEngine engine;
    QQuickWindow window;
    QPointer<QQuickItem> page;

    // Makes the page of `file` (with its initial properties) at `size` and shows the window; false, with
    // the reason logged, when the page cannot be made.
    bool show(const QUrl &file, QSize size, const QVariantMap &initial = {})
    {
        engine.addImportPath(u"qrc:/"_s);
        ProviderWatch::setScope(&engine, &scope);
        window.resize(size);
        QQmlComponent component(&engine, file);
        page = qobject_cast<QQuickItem *>(component.createWithInitialProperties(initial));
        if (!page) {
            qWarning() << component.errorString();
            return false;
        }
        page->setParentItem(window.contentItem());
        page->setSize(size);
        window.show();
        return true;
    }

    ~PageWindow()
    {
        if (page)
            page->setParentItem(nullptr);
        delete page.data();
    }
};

inline QList<QQuickItem *> named(QQuickWindow &w, const QString &name)
{
    return shownItems(w.contentItem(), name);
}

inline QQuickItem *one(QQuickWindow &w, const QString &name)
{
    const QList<QQuickItem *> items = named(w, name);
    return items.isEmpty() ? nullptr : items.first();
}

inline QQuickItem *withText(QQuickWindow &w, const QString &name, const QString &part)
{
    for (QQuickItem *i : named(w, name))
        if (textOf(i).contains(part) || i->property("text").toString().contains(part))
            return i;
    return nullptr;
}

} // namespace kv::test
