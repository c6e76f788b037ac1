/*
 * Connects the documents page state to the application's dialogs, browser and toasts, and to the
 * providers of its window. The constructor fills the callbacks first; the providers are attached
 * later, once QML has finished building the object.
 */
#include "features/documents/views/documents_views.h"

#include "features/documents/views/document_sheets.h"

#include "views/provider_watch.h"
#include "widgets/dialog_controller.h"
#include "widgets/toast_controller.h"

#include <QDesktopServices>
#include <QPointer>
#include <QQmlEngine>

namespace kv {

DocumentsPageModel::DocumentsPageModel(QObject *parent) : DocumentsPageState(parent)
{
    installDocumentSharingSheets();
    confirm = [](QString confirmLabel, QString message, QString title) {
        ConfirmOptions options;
        options.destructive = true;
        options.icon = QStringLiteral("delete");
        return DialogController::instance()->confirm(std::move(confirmLabel), std::move(message), std::move(title), options);
    };
    openUrl = [](const QUrl &url) { return QDesktopServices::openUrl(url); };
    toast = [](const QString &message, bool error) {
        if (error)
            ToastController::instance()->showAppError(message);
        else
            ToastController::instance()->showAppAuto(message);
    };
    // The toast's button can be pressed after the page is gone, so the action holds a QPointer,
    // which turns null with the page, and checks it before opening the link.
    QPointer<DocumentsPageModel> self(this);
    createdToast = [self](const QString &message, const QString &link) {
        ToastController::instance()->showAppSuccess(message, QStringLiteral("Mở"), [self, link] {
            if (self)
                self->openLink(link);
        });
    };
}

void DocumentsPageModel::componentComplete()
{
    // Done here because the object has no QML engine yet while its constructor runs. Without a
    // scope the page is attached to a null container.
    ProviderScope *scope = ProviderWatch::scopeOf(qmlEngine(this));
    attach(scope ? &scope->container() : nullptr);
}

} // namespace kv
