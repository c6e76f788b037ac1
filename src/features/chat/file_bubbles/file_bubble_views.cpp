/*
 * Joins a file card to its window. When the controller asks for a folder, the desktop's chooser
 * opens and its answer goes back through extractInto(); the router is looked up only in
 * componentComplete(), when the view's properties are set.
 */
#include "features/chat/file_bubbles/file_bubble_views.h"

#include "features/chat/attachments/portal_file_picker.h"
#include "router/router_provider.h"
#include "state/provider_scope.h"
#include "views/provider_watch.h"

#include <QDir>
#include <QPointer>
#include <QQmlEngine>

namespace kv {

FileCardState::FileCardState(QObject *parent) : FileCardController(parent), m_picker(new PortalFilePicker(this))
{
    connect(this, &FileCardController::folderPickRequested, this, [this] {
        QPointer<FileCardState> self(this);
        m_picker->open(
            PortalFilePicker::Kind::Folder, kPickFolderTitle,
            [self](const QList<QUrl> &chosen) {
                if (self && !chosen.isEmpty())
                    self->extractInto(chosen.first());
            },
            [self] {
                if (!self)
                    return;
                // extractInto() turns away a parent that is not an existing directory, so the
                // downloads folder is created before it is passed on.
                QDir().mkpath(self->downloadsFolder());
                self->extractInto(QUrl::fromLocalFile(self->downloadsFolder()));
            });
    });
}

void FileCardState::componentComplete()
{
    if (ProviderScope *scope = ProviderWatch::scopeOf(qmlEngine(this)))
        setNavigator(scope->container().read(routerProvider).get());
}

} // namespace kv
