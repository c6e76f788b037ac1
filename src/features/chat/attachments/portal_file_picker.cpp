/*
 * Asks the desktop portal over D-Bus for files or a folder and passes the chosen local URLs to a
 * callback. open() subscribes to the request's Response signal and then makes the call;
 * onResponse() filters the result and finish() delivers it. A non-empty m_handle marks a request
 * in progress, so each way out must clear it or later calls to open() would do nothing.
 */
#include "features/chat/attachments/portal_file_picker.h"

#include "features/chat/attachments/attachment_rules.h"
#include "utils/file_type.h"
#include "utils/log.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QRandomGenerator>

namespace kv {

using namespace Qt::Literals::StringLiterals;

namespace {
const QString kService = u"org.freedesktop.portal.Desktop"_s;
const QString kPath = u"/org/freedesktop/portal/desktop"_s;

// Judges by the file name alone; the file is not opened.
bool isMedia(const QUrl &url)
{
    const QString name = url.fileName();
    return isVideoFile(name) || attachments::mimeOfName(name).startsWith(u"image/");
}
} // namespace

PortalFilePicker::PortalFilePicker(QObject *parent) : QObject(parent) {}

void PortalFilePicker::open(Kind kind, const QString &title, Answer answer, std::function<void()> failed)
{
    // While a request is open a second one is dropped, and neither of its callbacks runs.
    if (!m_handle.isEmpty())
        return;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        failed();
        return;
    }
    m_kind = kind;
    m_answer = std::move(answer);
    // The request's path is known in advance from our own token, so the answer cannot be missed.
    const QString token = u"kv%1"_s.arg(QRandomGenerator::system()->generate());
    // The portal builds the request path from the bus name without its colon and with dots
    // replaced: ":1.42" becomes "1_42".
    QString sender = bus.baseService().mid(1);
    sender.replace(u'.', u'_');
    m_handle = u"/org/freedesktop/portal/desktop/request/%1/%2"_s.arg(sender, token);
    bus.connect(kService, m_handle, u"org.freedesktop.portal.Request"_s, u"Response"_s, this,
                SLOT(onResponse(uint,QVariantMap)));

    QVariantMap options;
    options.insert(u"handle_token"_s, token);
    options.insert(u"modal"_s, true);
    options.insert(u"multiple"_s, kind != Kind::Folder);
    if (kind == Kind::Folder)
        options.insert(u"directory"_s, true);
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, u"org.freedesktop.portal.FileChooser"_s,
                                                       u"OpenFile"_s);
    call << QString() << title << options;
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call), this);
    // This reply only tells whether the call was accepted. The user's choice comes later through
    // onResponse().
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this, watcher, failed] {
        watcher->deleteLater();
        if (!watcher->isError())
            return;
        logLine(u"[attachments] ", u"không mở được hộp chọn tệp: "_s + watcher->error().name());
        // No Response will follow, so the subscription and handle are dropped before failed()
        // runs, which may then call open() again.
        QDBusConnection::sessionBus().disconnect(kService, m_handle, u"org.freedesktop.portal.Request"_s,
                                                 u"Response"_s, this, SLOT(onResponse(uint,QVariantMap)));
        m_handle.clear();
        m_answer = {};
        failed();
    });
}

void PortalFilePicker::onResponse(uint response, const QVariantMap &results)
{
    QList<QUrl> chosen;
    // Zero means the user confirmed. Any other value leaves the list empty, which the caller sees
    // as a cancel.
    if (response == 0) {
        for (const QString &uri : results.value(u"uris"_s).toStringList()) {
            const QUrl url(uri);
            // The call sets no file filter, so for Media other kinds of files can be chosen and
            // are dropped here.
            if (url.isLocalFile() && (m_kind != Kind::Media || isMedia(url)))
                chosen.append(url);
        }
    }
    finish(chosen);
}

void PortalFilePicker::finish(QList<QUrl> chosen)
{
    // Needs m_handle to find the subscription, so it comes before the clear.
    QDBusConnection::sessionBus().disconnect(kService, m_handle, u"org.freedesktop.portal.Request"_s, u"Response"_s,
                                             this, SLOT(onResponse(uint,QVariantMap)));
    m_handle.clear();
    // The callback is moved out and the members are reset first, so it can open the next request
    // itself.
    Answer answer = std::move(m_answer);
    m_answer = {};
    if (answer)
        answer(chosen);
}

} // namespace kv
