#pragma once

#include "quick_find.h"

#include <QGuiApplication>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace kv::test {

// Right-clicks a composer's text field (one wrapped in PasteImageInput) as a person does and returns
// its menu's "Dán ảnh" entry once the menu is open and has laid its entries out ("Dán ảnh" above "Dán"),
// or nullptr when it does not appear.
inline QQuickItem *openPasteImageEntry(QQuickWindow *w, QQuickItem *field)
{
    if (!w || !field)
        return nullptr;
    QTest::mouseClick(w, Qt::RightButton, {}, field->mapToScene(QPointF(field->width() / 2, field->height() / 2)).toPoint());
    QQuickItem *entry = nullptr;
    QQuickItem *paste = nullptr;
    const bool open = QTest::qWaitFor([&] {
        entry = findItem(w->contentItem(), QStringLiteral("pasteMenuPasteImage"));
        paste = findItem(w->contentItem(), QStringLiteral("pasteMenuPaste"));
        return entry && paste && isShown(entry) && entry->y() < paste->y();
    }, 5000);
    return open ? entry : nullptr;
}

} // namespace kv::test
