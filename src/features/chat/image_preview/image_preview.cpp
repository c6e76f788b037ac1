/*
 * Passes picked images through one installed preview, or straight back to the caller when there is
 * none.
 */
#include "features/chat/image_preview/image_preview.h"

namespace kv {

namespace {
ImagePreviewOpener &slot()
{
    static ImagePreviewOpener opener;
    return opener;
}
} // namespace

void setImagePreviewOpener(ImagePreviewOpener opener)
{
    slot() = std::move(opener);
}

QCoro::Task<std::optional<ImagePreviewResult>> previewImages(ProviderContainer *container, QList<PickedImage> images,
                                                             QString caption)
{
    if (!slot() || !container)
        co_return ImagePreviewResult{std::move(images), caption.trimmed()};
    // The copy lives in the coroutine's frame, so installing another opener while this preview is
    // suspended cannot destroy the one running.
    ImagePreviewOpener opener = slot();
    QCoro::Task<std::optional<ImagePreviewResult>> showing = opener(*container, std::move(images), std::move(caption));
    co_return co_await std::move(showing);
}

} // namespace kv
