#include "features/assistant/views/assistant_views.h"

#include "features/chat/attachments/portal_file_picker.h"
#include "views/provider_watch.h"

#include <QMimeDatabase>
#include <QPainter>
#include <QPointer>
#include <QQmlEngine>
#include <QQuickImageProvider>

#include <qrencode.h>

namespace kv::assistant {

namespace {

const QString kPendingProvider = QStringLiteral("kvagentpending");
const QString kQrProvider = QStringLiteral("kvagentqr");

ProviderContainer *containerOf(QQmlEngine *engine)
{
    ProviderScope *scope = ProviderWatch::scopeOf(engine);
    return scope ? &scope->container() : nullptr;
}

// The composer's waiting pictures, by their key.
class PendingImageProvider final : public QQuickImageProvider
{
public:
    PendingImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override
    {
        QImage image = QImage::fromData(AgentPendingImagesModel::bytesOf(id));
        if (!image.isNull() && requestedSize.isValid())
            image = image.scaled(requestedSize, Qt::KeepAspectRatioByExpanding, Qt::SmoothTransformation);
        if (size)
            *size = image.size();
        return image;
    }
};

// "image://kvagentqr/<percent-encoded text>".
class QrImageProvider final : public QQuickImageProvider
{
public:
    QrImageProvider() : QQuickImageProvider(QQuickImageProvider::Image) {}
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override
    {
        const QString text = QUrl::fromPercentEncoding(id.toUtf8());
        const int side = requestedSize.isValid() ? qMax(requestedSize.width(), requestedSize.height()) : 220;
        QImage image = agentQrImage(text, side);
        if (size)
            *size = image.size();
        return image;
    }
};

} // namespace

QImage agentQrImage(const QString &text, int size)
{
    const QByteArray bytes = text.toUtf8();
    QRcode *code = QRcode_encodeString8bit(bytes.constData(), 0, QR_ECLEVEL_M);
    QImage image(size, size, QImage::Format_RGB32);
    image.fill(Qt::white);
    if (!code)
        return image;
    const int quiet = 4;
    const int modules = code->width + 2 * quiet;
    const qreal cell = qreal(size) / modules;
    QPainter p(&image);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::black);
    for (int y = 0; y < code->width; ++y)
        for (int x = 0; x < code->width; ++x)
            if (code->data[y * code->width + x] & 1)
                p.drawRect(QRectF((x + quiet) * cell, (y + quiet) * cell, cell + 0.5, cell + 0.5));
    p.end();
    QRcode_free(code);
    return image;
}

void AgentChatPageModel::componentComplete()
{
    QQmlEngine *engine = qmlEngine(this);
    if (!engine)
        return;
    if (!engine->imageProvider(kPendingProvider))
        engine->addImageProvider(kPendingProvider, new PendingImageProvider());
    attach(containerOf(engine));
}

void AgentChatPageModel::pickImage()
{
    if (!m_picker)
        m_picker = new PortalFilePicker(this);
    const QPointer<AgentChatPageModel> self(this);
    m_picker->open(
        PortalFilePicker::Kind::Media, QStringLiteral("Gửi ảnh"),
        [self](const QList<QUrl> &chosen) {
            if (!self)
                return;
            // The first picture chosen; a video is not one.
            const QMimeDatabase mimes;
            for (const QUrl &url : chosen) {
                if (mimes.mimeTypeForFile(url.toLocalFile()).name().startsWith(QLatin1String("image/"))) {
                    self->attachFile(url);
                    return;
                }
            }
        },
        [self] {
            if (self)
                Q_EMIT self->snackRequested(kPickerError);
        });
}

void AgentSettingsPageModel::componentComplete()
{
    QQmlEngine *engine = qmlEngine(this);
    if (!engine)
        return;
    if (!engine->imageProvider(kQrProvider))
        engine->addImageProvider(kQrProvider, new QrImageProvider());
    attach(containerOf(engine));
}

} // namespace kv::assistant
