/*
 * Describes the inbox to the shell: the module for the first frame, one page and the hooks put
 * into ShellSources. The hooks all go through systemNotifsProvider, so a read mark made through
 * one of them comes back to the dropdown as a new list, by way of the store's listChanged.
 */
#include "features/inbox/inbox_feature.h"

#include "features/inbox/providers/system_notifs_notifier.h"

#include <QPointer>

namespace kv {

namespace {

// The frame's dropdown: the list now and after every change of it, for as long as `ref`'s build lives.
void deliverNotifications(Ref &ref, std::function<void(const QList<AppNotification> &)> deliver)
{
    // Shared by the dispose hook and the listener, because the connection is replaced with each
    // store the provider hands over.
    auto current = std::make_shared<QMetaObject::Connection>();
    ref.onDispose([current] { QObject::disconnect(*current); });
    ref.listen<SystemNotifsNotifier>(
        systemNotifsProvider,
        [deliver = std::move(deliver), current](const std::shared_ptr<SystemNotifsNotifier> &store) {
            // Without this, an earlier store that is still alive would go on delivering its list
            // beside the new one.
            QObject::disconnect(*current);
            if (!store) {
                deliver({});
                return;
            }
            // Weak, because a shared pointer held by the store's own connection would keep the
            // store alive.
            QPointer<SystemNotifsNotifier> weak(store.get());
            *current = QObject::connect(store.get(), &SystemNotifsNotifier::listChanged, store.get(), [weak, deliver] {
                if (weak)
                    deliver(weak->list());
            });
            deliver(store->list());
        },
        true);
}

} // namespace

FeatureDescriptor inboxFeature()
{
    FeatureDescriptor d;
    d.name = QStringLiteral("inbox");
    d.firstFrameModule = QStringLiteral("Kestrovane.Inbox"); // the chat list's bell on narrow windows
    d.pages.append(FeaturePage{QStringLiteral("SystemNotificationsPage"),
                               QUrl(QStringLiteral("qrc:/Kestrovane/Inbox/SystemNotificationsPage.qml")),
                               QStringLiteral("Thông báo hệ thống")});
    d.install = [](ShellSources &s) {
        s.systemNotifications = &deliverNotifications;
        s.markSystemNotificationRead = [](Ref &ref, const QString &id) {
            if (const auto store = ref.read(systemNotifsProvider))
                store->markRead(id);
        };
        s.markAllSystemNotificationsRead = [](Ref &ref) {
            if (const auto store = ref.read(systemNotifsProvider))
                store->markAllRead();
        };
    };
    return d;
}

} // namespace kv
