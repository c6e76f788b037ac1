/*
 * Adapts the viewers' state objects to QML. The gallery and the chat media content attach to their
 * window's providers once the component is complete. The send preview ties its state to a session,
 * answering it on send or on dismissal, and registers the image provider that serves picture bytes
 * by key. The editor canvas paints the picture fitted and centred, and maps item positions back to
 * picture pixels with the same rectangle.
 */
#include "viewers_views.h"

#include "features/viewers/editor/image_editor_state.h"
#include "features/viewers/preview/send_preview_session.h"
#include "views/provider_watch.h"
#include "widgets/toast_controller.h"

#include <QBuffer>
#include <QImageReader>
#include <QPainter>
#include <QQmlEngine>
#include <QQuickImageProvider>

namespace kv {

namespace {

const QString kPreviewProvider = QStringLiteral("kvpreview");

// The send preview's images by key, decoded at the size asked for.
class PreviewImageProvider final : public QQuickImageProvider
{
public:
    PreviewImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override
    {
        QBuffer buffer;
        // Whatever follows a '#' is dropped before the lookup: "abc#2" finds "abc". An unknown key
        // gives empty bytes, and so a null image.
        buffer.setData(SendPreviewState::bytesFor(id.section(u'#', 0, 0)));
        QImageReader reader(&buffer);
        reader.setAutoTransform(true);
        const QSize full = reader.size();
        // Scaling inside the reader avoids holding a huge picture at full size. The result covers
        // the requested box instead of fitting in it: 4000x3000 asked at 400x400 decodes to
        // 533x400.
        if (full.isValid() && requestedSize.isValid() && requestedSize.width() > 0 && requestedSize.height() > 0
            && (full.width() > requestedSize.width() || full.height() > requestedSize.height()))
            reader.setScaledSize(full.scaled(requestedSize, Qt::KeepAspectRatioByExpanding));
        const QImage image = reader.read();
        if (size)
            *size = image.size();
        return image;
    }
};

// Null when the object's engine has no provider scope.
ProviderContainer *containerOf(QObject *object)
{
    ProviderScope *scope = ProviderWatch::scopeOf(qmlEngine(object));
    return scope ? &scope->container() : nullptr;
}

} // namespace

ImageGallery::ImageGallery(QObject *parent) : ImageViewerState(parent)
{
    connect(this, &ImageViewerState::reported, this,
            [](const QString &message) { ToastController::instance()->showAppAuto(message); });
}

void ImageGallery::componentComplete()
{
    attach(containerOf(this));
}

ChatMediaContent::ChatMediaContent(QObject *parent) : ChatMediaPageState(parent) {}

void ChatMediaContent::componentComplete()
{
    attach(containerOf(this));
}

SendImagePreview::SendImagePreview(QObject *parent) : SendPreviewState(parent)
{
    connect(this, &SendPreviewState::sent, this, [this] {
        if (m_session)
            m_session->answer(result());
    });
}

SendImagePreview::~SendImagePreview()
{
    // Without an answer showSendPreview() would wait forever. After a send this changes nothing,
    // since the session keeps its first answer.
    dismiss();
}

QObject *SendImagePreview::session() const
{
    return m_session.data();
}

void SendImagePreview::setSession(QObject *session)
{
    // An object of another type becomes null here and is treated as no session.
    auto *s = qobject_cast<SendPreviewSession *>(session);
    if (m_session == s)
        return;
    m_session = s;
    if (m_session)
        setImages(m_session->images(), m_session->caption());
    Q_EMIT sessionChanged();
}

void SendImagePreview::dismiss()
{
    if (m_session)
        m_session->answer(std::nullopt);
}

void SendImagePreview::componentComplete()
{
    QQmlEngine *engine = qmlEngine(this);
    // One provider per engine is enough, as the keys are looked up in a registry shared by all
    // previews. The engine takes ownership of it.
    if (engine && !engine->imageProvider(kPreviewProvider))
        engine->addImageProvider(kPreviewProvider, new PreviewImageProvider());
}

ImageEditorCanvas::ImageEditorCanvas(QQuickItem *parent) : QQuickPaintedItem(parent) {}

void ImageEditorCanvas::setEditor(ImageEditorState *editor)
{
    if (m_editor == editor)
        return;
    // Otherwise the former editor would go on triggering repaints here.
    if (m_editor)
        disconnect(m_editor, nullptr, this, nullptr);
    m_editor = editor;
    if (m_editor) {
        connect(m_editor, &ImageEditorState::imageChanged, this, [this] {
            // A crop or rotation can change the picture's proportions, and with them the fitted
            // rectangle.
            Q_EMIT pictureRectChanged();
            update();
        });
    }
    Q_EMIT editorChanged();
    Q_EMIT pictureRectChanged();
    update();
}

QRectF ImageEditorCanvas::pictureRect() const
{
    if (!m_editor || !m_editor->loaded() || width() <= 0 || height() <= 0)
        return {};
    // A 2000x1000 picture in a 400x400 item becomes 400x200, placed at (0, 100).
    const QSizeF picture = QSizeF(m_editor->image().size()).scaled(size(), Qt::KeepAspectRatio);
    return QRectF(QPointF((width() - picture.width()) / 2, (height() - picture.height()) / 2), picture);
}

QPointF ImageEditorCanvas::toPicture(double x, double y) const
{
    const QRectF r = pictureRect();
    // An empty rectangle also covers a missing editor, so the division and the editor calls below
    // need no check of their own.
    if (r.isEmpty())
        return {};
    // With that 2000x1000 picture, item point (200, 200) maps to (1000, 500). Points outside the
    // picture are not clamped and can come out negative or past its edge.
    return QPointF((x - r.x()) * m_editor->imageWidth() / r.width(), (y - r.y()) * m_editor->imageHeight() / r.height());
}

void ImageEditorCanvas::paint(QPainter *painter)
{
    if (!m_editor || !m_editor->loaded())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform);
    painter->drawImage(pictureRect(), m_editor->image());
}

void ImageEditorCanvas::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // The rectangle is computed from the item's size, so bindings to it must be told of a resize.
    Q_EMIT pictureRectChanged();
}

} // namespace kv
