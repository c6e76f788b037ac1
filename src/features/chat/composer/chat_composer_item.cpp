/*
 * Connects the composer logic to the QML side: errors become toasts, the buzz question becomes a
 * dialog, and the provider container comes from the scope around the item. The constructor
 * installs the two handlers, and componentComplete() attaches the container, which sets the base
 * class to work. The remaining methods convert picker data and sizes for the view.
 */
#include "features/chat/composer/chat_composer_item.h"

#include "features/chat/composer/composer_highlighter.h"
#include "features/chat/models/status_sticker.h"
#include "views/provider_watch.h"
#include "widgets/dialog_controller.h"
#include "widgets/emoji.h"
#include "widgets/toast_controller.h"

#include <QQmlEngine>
#include <QQuickTextDocument>

namespace kv {

using namespace Qt::Literals::StringLiterals;

ChatComposerItem::ChatComposerItem(QObject *parent) : ComposerController(parent)
{
    connect(this, &ComposerController::errorRaised, this,
            [](const QString &message) { ToastController::instance()->showAppError(message); });
    // The strings are taken by value and nothing is captured, so the coroutine owns all it needs
    // while the dialog is open.
    setConfirm([](QString title, QString message) -> QCoro::Task<bool> {
        ConfirmOptions options;
        options.destructive = true;
        options.icon = u"bell-alert"_s;
        const bool yes = co_await DialogController::instance()->confirm(u"Gửi khẩn cấp"_s, message, title, options);
        co_return yes;
    });
}

void ChatComposerItem::componentComplete()
{
    // Runs once QML has set the declared properties. Without a scope the controller stays
    // unattached and loads neither members nor drafts.
    if (ProviderScope *scope = ProviderWatch::scopeOf(qmlEngine(this)))
        attach(&scope->container());
}

void ChatComposerItem::attachDocument(QQuickTextDocument *document)
{
    // Each call with a usable document creates another highlighter, so call it once for each
    // field.
    if (document && document->textDocument())
        new ComposerHighlighter(this, document->textDocument());
}

int ChatComposerItem::pickerHeight(bool sticker, bool wide, qreal windowHeight) const
{
    const PickerKind kind = sticker ? PickerKind::Sticker : PickerKind::Emoji;
    return wide ? pickerDialogHeight(kind) : pickerSheetHeight(kind, windowHeight);
}

QVariantList ChatComposerItem::stickers()
{
    QVariantList list;
    for (const StatusSticker &s : statusStickers())
        list.append(QVariant::fromValue(s));
    return list;
}

QVariantList ChatComposerItem::emojiCategories()
{
    QVariantList list;
    for (const emoji::Category &c : emoji::pickerCategories())
        list.append(QVariantMap{{u"tab"_s, c.tab}, {u"title"_s, c.title}, {u"items"_s, c.items}});
    return list;
}

} // namespace kv
