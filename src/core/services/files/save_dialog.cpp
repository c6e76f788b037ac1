#include "services/files/save_dialog.h"

#include "utils/async.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QObject>
#include <QRandomGenerator>
#include <QUrl>
#include <QVariantMap>

namespace kv {

namespace {

// Receives the portal's Response signal of one request.
class PortalResponse : public QObject
{
    Q_OBJECT
public:
    PendingResult<SaveChoice> done;

public Q_SLOTS:
    void onResponse(uint code, const QVariantMap &results)
    {
        SaveChoice c;
        if (code == 0) {
            const QStringList uris = results.value(QStringLiteral("uris")).toStringList();
            const QUrl url(uris.value(0));
            if (url.isLocalFile()) {
                c.outcome = SaveChoice::Outcome::Chosen;
                c.path = url.toLocalFile();
            }
        } else {
            // 1 is the user's cancel, 2 a dialog that ended otherwise: nothing was chosen either way.
            c.outcome = SaveChoice::Outcome::Cancelled;
        }
        done.set(c);
    }
};

QCoro::Task<SaveChoice> askPortal(QDBusConnection bus, QString title, QString suggestedName)
{
    if (!bus.isConnected())
        co_return SaveChoice{};
    const QString token = QStringLiteral("kv%1").arg(QRandomGenerator::global()->generate());
    QString sender = bus.baseService().mid(1).replace(u'.', u'_');
    const QString handle = QStringLiteral("/org/freedesktop/portal/desktop/request/%1/%2").arg(sender, token);
    auto response = std::make_unique<PortalResponse>();
    bus.connect(QStringLiteral("org.freedesktop.portal.Desktop"), handle, QStringLiteral("org.freedesktop.portal.Request"),
                QStringLiteral("Response"), response.get(), SLOT(onResponse(uint, QVariantMap)));
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
        QStringLiteral("org.freedesktop.portal.FileChooser"), QStringLiteral("SaveFile"));
    QVariantMap options;
    options.insert(QStringLiteral("handle_token"), token);
    options.insert(QStringLiteral("current_name"), suggestedName);
    options.insert(QStringLiteral("modal"), false);
    call << QString() << title << options;
    QDBusPendingCallWatcher watcher(bus.asyncCall(call, 5000));
    PendingResult<bool> sent;
    QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &watcher,
                     [&sent](QDBusPendingCallWatcher *w) { sent.set(!w->isError()); });
    const bool ok = co_await sent.wait();
    if (!ok)
        co_return SaveChoice{};
    SaveChoice choice = co_await response->done.wait();
    co_return choice;
}

} // namespace

SaveDialog portalSaveDialog()
{
    return portalSaveDialog(QDBusConnection::sessionBus());
}

SaveDialog portalSaveDialog(const QDBusConnection &bus)
{
    return [bus](QString title, QString suggestedName) {
        return askPortal(bus, std::move(title), std::move(suggestedName));
    };
}

} // namespace kv

#include "save_dialog.moc"
