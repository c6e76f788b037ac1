#include "services/media/clipboard_channel.h"

#include "services/media/pasted_image.h"

#include <QBuffer>
#include <QClipboard>
#include <QGuiApplication>
#include <QImage>
#include <QMimeData>

namespace kv {

namespace {

ClipboardChannel::Handler &testHandler()
{
    static ClipboardChannel::Handler handler;
    return handler;
}

bool copyImageToClipboard(const QByteArray &bytes)
{
    if (bytes.isEmpty() || !qobject_cast<QGuiApplication *>(QCoreApplication::instance()))
        return false;
    const QImage image = QImage::fromData(bytes);
    if (image.isNull())
        return false;
    QByteArray png = bytes;
    if (identifyImageType(bytes).value_or(ImageType()).ext != u"png") {
        png.clear();
        QBuffer buf(&png);
        buf.open(QIODevice::WriteOnly);
        image.save(&buf, "PNG");
    }
    auto *data = new QMimeData;
    data->setImageData(image);
    data->setData(QStringLiteral("image/png"), png);
    QGuiApplication::clipboard()->setMimeData(data, QClipboard::Clipboard); // takes ownership
    return true;
}

} // namespace

Result<QVariant> ClipboardChannel::invokeMethod(const QString &method, const QVariant &argument)
{
    if (const Handler &h = testHandler())
        return h(method, argument);
    if (method == u"copyImage") {
        if (argument.typeId() != QMetaType::QByteArray)
            return Error::other(QStringLiteral("copyImage cần dữ liệu ảnh"));
        return QVariant(copyImageToClipboard(argument.toByteArray()));
    }
    return Error::other(QStringLiteral("phương thức không có: ") + method);
}

void ClipboardChannel::setHandlerForTesting(Handler handler)
{
    testHandler() = std::move(handler);
}

} // namespace kv
