/*
 * Fills the profile state's two seams with the app's toasts and the desktop file chooser, then
 * attaches it to the providers of its window. The seams are set in the constructor, before attach
 * can run.
 */
#include "features/settings/views/settings_views.h"

#include "features/chat/attachments/portal_file_picker.h"
#include "views/provider_watch.h"
#include "widgets/toast_controller.h"

#include <QMimeDatabase>
#include <QQmlEngine>

namespace kv {

ProfilePageModel::ProfilePageModel(QObject *parent) : ProfilePageState(parent), m_picker(new PortalFilePicker(this))
{
    toast = [](const QString &message) { ToastController::instance()->showAppAuto(message); };
    pickImage = [this](std::function<void(QString)> picked, std::function<void()> failed) {
        m_picker->open(PortalFilePicker::Kind::Media, QStringLiteral("Chọn ảnh đại diện"),
                       [picked](QList<QUrl> chosen) {
                           // The first picture chosen; a video or another file is not one.
                           const QMimeDatabase mimes;
                           // With a video first and a PNG second, the PNG is taken. When no local
                           // image is among the files, neither callback runs and the avatar stays
                           // as it was.
                           for (const QUrl &url : chosen) {
                               if (url.isLocalFile()
                                   && mimes.mimeTypeForFile(url.toLocalFile()).name().startsWith(QLatin1String("image/"))) {
                                   picked(url.toLocalFile());
                                   return;
                               }
                           }
                       },
                       std::move(failed));
    };
}

void ProfilePageModel::componentComplete()
{
    // The engine is known only once QML has set up the object, so this can't move into the
    // constructor. Without a scope, attach gets null and the profile stays unloaded.
    ProviderScope *scope = ProviderWatch::scopeOf(qmlEngine(this));
    attach(scope ? &scope->container() : nullptr);
}

} // namespace kv
