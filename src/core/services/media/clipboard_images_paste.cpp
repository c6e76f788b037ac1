#include "services/media/clipboard_images_paste.h"

#include <QCoro/QCoroTask>

namespace kv {

void pasteClipboardImages(QObject *owner, std::function<void(const QList<PastedImage> &)> onImages,
                          std::function<void()> onNone)
{
    [](QPointer<QObject> owner, std::function<void(const QList<PastedImage> &)> onImages,
       std::function<void()> onNone) -> QCoro::Task<> {
        QCoro::Task<QList<PastedImage>> reading = readClipboardImages();
        const QList<PastedImage> images = co_await std::move(reading);
        if (!owner)
            co_return;
        if (!images.isEmpty())
            onImages(images);
        else if (onNone)
            onNone();
    }(QPointer<QObject>(owner), std::move(onImages), std::move(onNone));
}

} // namespace kv
