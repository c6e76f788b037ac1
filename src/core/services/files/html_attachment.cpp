#include "services/files/html_attachment.h"

#include "services/navigation/navigator.h"

#include <QPointer>
#include <QUrl>

namespace kv {

bool isHtmlAttachment(const QString &fileName, const QString &mimeType)
{
    if (mimeType.compare(u"text/html", Qt::CaseInsensitive) == 0)
        return true;
    return fileName.endsWith(u".html", Qt::CaseInsensitive) || fileName.endsWith(u".htm", Qt::CaseInsensitive);
}

QString htmlViewerLocation(const QString &url, const QString &fileName)
{
    return QStringLiteral("/view-html?url=") + QString::fromLatin1(QUrl::toPercentEncoding(url))
           + QStringLiteral("&name=") + QString::fromLatin1(QUrl::toPercentEncoding(fileName));
}

QCoro::Task<HtmlOpenOutcome> openHtmlAttachment(QObject *context, Navigator *navigator, QString fileName, QString url,
                                                FileDownloadService::HtmlOrigin origin)
{
    const QPointer<QObject> view(context);
    const QPointer<Navigator> nav(navigator);
    FileDownloadService &files = FileDownloadService::instance();
    if (!files.isAllowedUrl(QUrl(url, QUrl::StrictMode)))
        co_return HtmlOpenOutcome::Refused;

    QCoro::Task<Result<void>> opening = files.openHtmlAttachment(url, fileName, origin);
    const Result<void> opened = co_await std::move(opening);
    if (opened.ok())
        co_return HtmlOpenOutcome::Browser;
    if (!view || !nav)
        co_return HtmlOpenOutcome::Dropped;
    nav->push(htmlViewerLocation(url, fileName));
    co_return HtmlOpenOutcome::InAppViewer;
}

} // namespace kv
