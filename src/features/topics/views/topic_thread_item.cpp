/*
 * Joins the thread state to QML and the desktop. Once the page is built, it registers the provider
 * for pending pictures and attaches the state to the window's container. Picked files and
 * clipboard images arrive later, through callbacks that check the item still exists, and enter the
 * inherited pending list.
 */
#include "topic_thread_item.h"

#include "features/chat/attachments/portal_file_picker.h"
#include "features/topics/content/topic_content.h"
#include "services/media/pasted_image.h"
#include "topic_highlighter.h"
#include "views/provider_watch.h"
#include "widgets/toast_controller.h"

#include <QDesktopServices>
#include <QQmlEngine>
#include <QQuickImageProvider>
#include <QQuickTextDocument>

namespace kv {

using namespace Qt::Literals::StringLiterals;

namespace {

// The composer's pending pictures, by attachment id.
class PendingImageProvider final : public QQuickImageProvider
{
public:
    PendingImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override
    {
        QImage image = QImage::fromData(TopicPendingModel::bytesOf(id));
        // Scales to cover the requested size without cropping: a 400x200 picture requested at
        // 100x100 becomes 200x100.
        if (!image.isNull() && requestedSize.isValid())
            image = image.scaled(requestedSize, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        if (size)
            *size = image.size();
        return image;
    }
};

const QString kProviderName = u"kvtopicpending"_s;

QCoro::Task<> pasteFromClipboard(QPointer<TopicThreadItem> item)
{
    QCoro::Task<QList<PastedImage>> reading = readClipboardImages();
    const QList<PastedImage> images = co_await std::move(reading);
    // The page may have closed while the clipboard was being read.
    if (!item)
        co_return;
    if (images.isEmpty()) {
        ToastController::instance()->showAppInfo(u"Clipboard không có ảnh để dán"_s);
        co_return;
    }
    item->addPending(topics::fromPastedImages(images));
}

} // namespace

TopicThreadItem::TopicThreadItem(QObject *parent) : TopicThreadState(parent), m_picker(new PortalFilePicker(this))
{
    connect(this, &TopicThreadState::toastRequested, this, [](const QString &message, bool error) {
        if (error)
            ToastController::instance()->showAppError(message);
        else
            ToastController::instance()->showAppInfo(message);
    });
}

void TopicThreadItem::componentComplete()
{
    // This waits for completion because an object has no QML engine yet in its constructor. An
    // object made outside QML has none here either and stays unattached.
    QQmlEngine *engine = qmlEngine(this);
    if (!engine)
        return;
    // The engine owns the provider and shares it between pages, so it is added once per engine.
    if (!engine->imageProvider(kProviderName))
        engine->addImageProvider(kProviderName, new PendingImageProvider());
    if (ProviderScope *scope = ProviderWatch::scopeOf(engine))
        attach(&scope->container());
}

void TopicThreadItem::attachDocument(QQuickTextDocument *document)
{
    // The base class makes the document the highlighter's parent, which frees it. Each call adds
    // another highlighter, so call this once per document.
    if (document && document->textDocument())
        new TopicHighlighter(this, document->textDocument());
}

void TopicThreadItem::pickFiles(bool media)
{
    QPointer<TopicThreadItem> self(this);
    m_picker->open(media ? PortalFilePicker::Kind::Media : PortalFilePicker::Kind::AnyFiles,
                   media ? u"Ảnh & Video"_s : u"Tệp bất kỳ"_s,
                   [self](QList<QUrl> chosen) {
                       // An empty choice adds nothing.
                       if (self && !chosen.isEmpty())
                           self->addPickedFiles(chosen);
                   },
                   [] { ToastController::instance()->showAppError(u"Không mở được hộp chọn tệp của hệ thống"_s); });
}

void TopicThreadItem::pasteImagesFromClipboard()
{
    QCoro::Task<> task = pasteFromClipboard(this);
    // Dropping a QCoro task does not cancel it; the paste runs on by itself.
    Q_UNUSED(task);
}

bool TopicThreadItem::openFile(const QString &url)
{
    // False covers both a refused address and one the desktop failed to open.
    if (!topics::isOpenableFileUrl(url))
        return false;
    return QDesktopServices::openUrl(QUrl(url.trimmed()));
}

} // namespace kv
