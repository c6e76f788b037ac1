#pragma once

#include "features/chat/composer/composer_controller.h"

#include <QQmlParserStatus>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QQuickTextDocument>

namespace kv {

// The composer as its view declares it: a ComposerController that finds its window's provider
// container, asks before a buzz with the app's confirm dialog, shows its failures as error toasts, and
// styles the field's document while typing.
class ChatComposerItem : public kv::ComposerController, public QQmlParserStatus
{
    Q_OBJECT
    QML_NAMED_ELEMENT(Composer)
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QVariantList stickers READ stickers CONSTANT)
    // [{tab, title, items}], the picker's seven categories in order.
    Q_PROPERTY(QVariantList emojiCategories READ emojiCategories CONSTANT)

public:
    explicit ChatComposerItem(QObject *parent = nullptr);

    void classBegin() override {}
    void componentComplete() override;

    Q_INVOKABLE void attachDocument(QQuickTextDocument *document);
    // Picker heights: fixed in the dialog form, from the window's height as a sheet.
    Q_INVOKABLE int pickerHeight(bool sticker, bool wide, qreal windowHeight) const;
    // Whether a drag that ended `dy` px lower at `velocity` px/s takes the field's focus away, and
    // whether it closes a picker sheet of `height` px.
    Q_INVOKABLE bool dragDismisses(qreal dy, qreal velocity) const { return composerDragDismisses(dy, velocity); }
    Q_INVOKABLE bool sheetDragCloses(qreal dy, qreal velocity, qreal height) const
    {
        return kv::sheetDragCloses(dy, velocity, height);
    }

    static QVariantList stickers();
    static QVariantList emojiCategories();
};

} // namespace kv
