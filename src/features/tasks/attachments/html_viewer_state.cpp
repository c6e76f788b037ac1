/*
 * Downloads one HTML page, has it converted on a worker thread and publishes the result through
 * the single changed signal. start() sends the request, the reply's signals collect bytes in
 * m_body, finish() checks them and hands them to the worker, and show() stores the text. Failures
 * at each of these steps go through fail(). m_state ties the steps together: once it has left
 * Loading, a late callback finds nothing to do. The url must be set before start(), which reads it
 * once.
 */
#include "features/tasks/attachments/html_viewer_state.h"

#include "features/tasks/attachments/attachment_services.h"
#include "features/tasks/attachments/html_view_text.h"
#include "utils/log.h"

#include <QFutureWatcher>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QtConcurrent/QtConcurrentRun>

#include <utility>

namespace kv::tasks {

using namespace Qt::Literals::StringLiterals;

HtmlViewerState::HtmlViewerState(QObject *parent) : QObject(parent), m_network(new QNetworkAccessManager(this)) {}

HtmlViewerState::~HtmlViewerState()
{
    // The timer and the reply can both call back into this object, so both are stopped here. The
    // disconnect comes before abort() because abort() emits finished at once, which would run
    // finish() on an object being destroyed.
    if (m_timer)
        clock().cancel(m_timer);
    if (m_reply) {
        m_reply->disconnect(this);
        m_reply->abort();
    }
}

void HtmlViewerState::setTaskId(const QString &v)
{
    if (v == m_taskId)
        return;
    m_taskId = v;
    Q_EMIT changed();
}

void HtmlViewerState::setUrl(const QString &v)
{
    if (v == m_url)
        return;
    m_url = v;
    Q_EMIT changed();
}

void HtmlViewerState::setName(const QString &v)
{
    if (v == m_name)
        return;
    m_name = v;
    Q_EMIT changed();
}

QString HtmlViewerState::title() const
{
    return m_name.isEmpty() ? u"Tài liệu HTML"_s : m_name;
}

QString HtmlViewerState::backLocation() const
{
    if (m_taskId.isEmpty())
        return u"/"_s;
    // Encoding keeps an id within one path segment: "a/b" gives "/tasks/a%2Fb". The encoded bytes
    // are plain ASCII, so fromLatin1 loses nothing.
    return u"/tasks/"_s + QString::fromLatin1(QUrl::toPercentEncoding(m_taskId));
}

void HtmlViewerState::fail(const QString &why)
{
    // The first outcome wins: a timeout after a size failure, for example, changes neither the
    // state nor the message.
    if (m_state != Loading)
        return;
    if (m_timer) {
        clock().cancel(m_timer);
        m_timer = 0;
    }
    if (m_reply) {
        // Disconnected first so that abort() does not re-enter through finish(). The reply is
        // deleted later, not here, because fail() may be running inside one of its own signals.
        m_reply->disconnect(this);
        m_reply->abort();
        m_reply->deleteLater();
    }
    m_body.clear();
    m_state = Failed;
    m_error = why;
    Q_EMIT changed();
}

void HtmlViewerState::start()
{
    if (m_started)
        return;
    // Set before the address is checked, so a refused address also uses up the only start.
    m_started = true;
    if (m_url.isEmpty() || !isFetchableUrl(m_url)) {
        if (!m_url.isEmpty())
            logLine(u"[html-viewer] "_s, u"refused an address that is not https"_s);
        fail(u"Liên kết tệp không hợp lệ hoặc không an toàn"_s);
        return;
    }
    QNetworkRequest request(QUrl(m_url, QUrl::StrictMode));
    // With this policy a redirect waits until redirectAllowed is emitted, so the handler below can
    // check each new address before it is requested.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::UserVerifiedRedirectPolicy);
    request.setRawHeader("Accept", "text/html, text/plain;q=0.9, */*;q=0.5");
    QNetworkReply *reply = m_network->get(request);
    m_reply = reply;
    connect(reply, &QNetworkReply::redirected, this, [this, reply](const QUrl &next) {
        if (isFetchableUrl(next.toString()))
            Q_EMIT reply->redirectAllowed();
        else
            fail(u"Liên kết tệp không hợp lệ hoặc không an toàn"_s);
    });
    connect(reply, &QNetworkReply::metaDataChanged, this, [this, reply] {
        // A declared length over the limit ends the download before the body arrives. The header
        // may be absent, so readyRead also counts the bytes received: 5,242,880 pass, 5,242,881
        // fail.
        const QVariant length = reply->header(QNetworkRequest::ContentLengthHeader);
        if (length.isValid() && length.toLongLong() > kMaxBytes)
            fail(u"Tệp quá lớn để xem trong ứng dụng"_s);
    });
    connect(reply, &QNetworkReply::readyRead, this, [this, reply] {
        m_body += reply->readAll();
        if (m_body.size() > kMaxBytes)
            fail(u"Tệp quá lớn để xem trong ứng dụng"_s);
    });
    connect(reply, &QNetworkReply::finished, this, [this, reply] { finish(reply); });
    QPointer<HtmlViewerState> self(this);
    m_timer = clock().schedule(kReceiveTimeoutMs, [self] {
        if (self) {
            // Zeroed first because this timer has already fired, so fail() has no id left to
            // cancel.
            self->m_timer = 0;
            self->fail(u"Hết thời gian chờ phản hồi"_s);
        }
    });
}

void HtmlViewerState::finish(QNetworkReply *reply)
{
    reply->deleteLater();
    if (m_state != Loading)
        return;
    // Picks up bytes that no readyRead has delivered, which is why the size is tested again below.
    m_body += reply->readAll();
    // Without an HTTP answer the attribute is invalid and the status becomes 0, so the reply's own
    // error text is shown. A 404 shows "HTTP 404".
    const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
    if (reply->error() != QNetworkReply::NoError || status >= 400) {
        fail(status >= 400 ? u"HTTP "_s + QString::number(status) : reply->errorString());
        return;
    }
    if (m_body.size() > kMaxBytes) {
        fail(u"Tệp quá lớn để xem trong ứng dụng"_s);
        return;
    }
    // The time limit covers receiving only; the conversion that follows is not timed.
    if (m_timer) {
        clock().cancel(m_timer);
        m_timer = 0;
    }
    // Reading up to 5 MB of HTML takes seconds: it runs on a worker, the page keeps its spinner, and
    // the view gets one ready text to lay out. Nothing but values crosses between the threads; a
    // result that comes back after the page left is dropped with the watcher.
    auto *watcher = new QFutureWatcher<HtmlViewText>(this);
    // Connected before setFuture() so that a very quick worker cannot finish unnoticed.
    connect(watcher, &QFutureWatcherBase::finished, this, [this, watcher] {
        watcher->deleteLater();
        show(watcher->result());
    });
    // The exchange moves the bytes out and leaves m_body empty. The URL comes from the reply
    // because after a redirect it differs from m_url.
    watcher->setFuture(QtConcurrent::run(&htmlViewBody, std::exchange(m_body, {}), reply->url()));
}

void HtmlViewerState::show(const HtmlViewText &text)
{
    if (m_state != Loading)
        return;
    if (!text.error.isEmpty()) {
        fail(text.error);
        return;
    }
    m_html = text.html;
    m_imageLinks = text.imageLinks;
    m_state = Shown;
    Q_EMIT changed();
}

void HtmlViewerState::activateLink(const QString &link)
{
    // Picture links are looked up first, so a picture with a refused address is only logged and
    // never reaches the browser.
    if (m_imageLinks.contains(link)) {
        if (isFetchableUrl(link))
            Q_EMIT imageRequested(QUrl(link, QUrl::StrictMode));
        else
            logLine(u"[html-viewer] "_s, u"did not load a picture whose address is not https"_s);
        return;
    }
    openWebUrl(link);
}

} // namespace kv::tasks
