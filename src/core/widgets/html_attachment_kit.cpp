#include "html_attachment_kit.h"

#include "router/app_router.h"
#include "services/files/html_attachment.h"

#include <QCoreApplication>
#include <QJSEngine>
#include <QPointer>

namespace kv {

namespace {

static_assert(int(HtmlOpenOutcome::Browser) == HtmlAttachmentKit::Browser
              && int(HtmlOpenOutcome::InAppViewer) == HtmlAttachmentKit::InAppViewer
              && int(HtmlOpenOutcome::Refused) == HtmlAttachmentKit::Refused
              && int(HtmlOpenOutcome::Dropped) == HtmlAttachmentKit::Dropped);

QCoro::Task<> runOpen(QPointer<HtmlAttachmentKit> kit, QPointer<QObject> context, AppRouter *router,
                      QString fileName, QString url, FileDownloadService::HtmlOrigin origin)
{
    QCoro::Task<HtmlOpenOutcome> opening = openHtmlAttachment(context, router, fileName, url, origin);
    const HtmlOpenOutcome outcome = co_await std::move(opening);
    if (kit)
        Q_EMIT kit->opened(context, HtmlAttachmentKit::Outcome(int(outcome)));
}

} // namespace

HtmlAttachmentKit::HtmlAttachmentKit(QObject *parent) : QObject(parent) {}

HtmlAttachmentKit *HtmlAttachmentKit::instance()
{
    static HtmlAttachmentKit *kit = new HtmlAttachmentKit(QCoreApplication::instance());
    return kit;
}

HtmlAttachmentKit *HtmlAttachmentKit::create(QQmlEngine *, QJSEngine *)
{
    HtmlAttachmentKit *k = instance();
    QJSEngine::setObjectOwnership(k, QJSEngine::CppOwnership);
    return k;
}

bool HtmlAttachmentKit::isHtmlAttachment(const QString &fileName, const QString &mimeType) const
{
    return kv::isHtmlAttachment(fileName, mimeType);
}

void HtmlAttachmentKit::open(QObject *context, QObject *router, const QString &fileName, const QString &url, bool own)
{
    runOpen(this, context, qobject_cast<AppRouter *>(router), fileName, url,
            own ? FileDownloadService::HtmlOrigin::Own : FileDownloadService::HtmlOrigin::Other);
}

} // namespace kv
