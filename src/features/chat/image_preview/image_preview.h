#pragma once

#include <QByteArray>
#include <QList>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace kv {

class ProviderContainer;

// An image picked for sending: a file on disk (`path`) or bytes held in memory (`bytes`, with `path`
// empty), with its name and MIME type (empty when unknown).
struct PickedImage
{
    QString path;
    QByteArray bytes;
    QString name;
    QString mime;

    bool inMemory() const { return path.isEmpty(); }
    bool operator==(const PickedImage &other) const = default;
};

// What the send preview answers when the user sends: the images in their final order (never empty)
// and the caption, trimmed.
struct ImagePreviewResult
{
    QList<PickedImage> images;
    QString caption;
    bool operator==(const ImagePreviewResult &other) const = default;
};

// Shows picked images before they are sent and answers what to send, or nothing when the user closed
// the preview. The viewers feature installs it at start-up.
using ImagePreviewOpener = std::function<QCoro::Task<std::optional<ImagePreviewResult>>(
    ProviderContainer &container, QList<PickedImage> images, QString caption)>;
void setImagePreviewOpener(ImagePreviewOpener opener);
// Through the installed opener; without one the images and the caption go as they are.
QCoro::Task<std::optional<ImagePreviewResult>> previewImages(ProviderContainer *container, QList<PickedImage> images,
                                                             QString caption);

} // namespace kv
