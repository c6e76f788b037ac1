/*
 * Holds the picked images as three parallel lists (image, key, readable flag) plus the current
 * index and caption. Loading an image puts its bytes into a process-wide registry under a random
 * key, and the views fetch them from there by key. Edits and removals must change the lists and
 * the registry together, since an entry whose key is lost stays in memory. Sending emits a signal,
 * and the listener then collects the readable images through result().
 */
#include "features/viewers/preview/send_preview_state.h"

#include "utils/clock.h"

#include <QBuffer>
#include <QFile>
#include <QHash>
#include <QImageReader>
#include <QUuid>

namespace kv {

namespace {
QHash<QString, QByteArray> &registry()
{
    static QHash<QString, QByteArray> bytes;
    return bytes;
}

// Asks the reader for the format and size without decoding the pixels, which keeps loading many
// large pictures cheap.
bool decodable(const QByteArray &bytes)
{
    if (bytes.isEmpty())
        return false;
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    return reader.canRead() && reader.size().isValid();
}
} // namespace

SendPreviewState::SendPreviewState(QObject *parent) : QObject(parent) {}

SendPreviewState::~SendPreviewState()
{
    for (qsizetype i = 0; i < m_keys.size(); ++i)
        forget(int(i));
}

void SendPreviewState::setImages(const QList<PickedImage> &images, const QString &caption)
{
    // The old keys are needed to find the registry entries, so this must run before m_keys is
    // cleared.
    for (qsizetype i = 0; i < m_keys.size(); ++i)
        forget(int(i));
    m_images = images;
    m_keys.clear();
    m_readable.clear();
    for (qsizetype i = 0; i < m_images.size(); ++i) {
        // load() writes by index, so the slots have to exist first.
        m_keys.append(QString());
        m_readable.append(false);
        load(int(i));
    }
    m_index = 0;
    m_caption = caption;
    Q_EMIT imagesChanged();
    Q_EMIT indexChanged();
    Q_EMIT captionChanged();
}

void SendPreviewState::load(int i)
{
    const PickedImage &image = m_images.at(i);
    QByteArray bytes = image.bytes;
    if (!image.inMemory()) {
        QFile file(image.path);
        if (file.open(QIODevice::ReadOnly))
            bytes = file.readAll();
    }
    // A new key for each load gives an edited picture a new address, so a view that caches by
    // address does not keep showing the old one.
    const QString key = QUuid::createUuid().toString(QUuid::WithoutBraces);
    m_keys[i] = key;
    m_readable[i] = decodable(bytes);
    // An unreadable image still has a key, but bytesFor() answers empty for it.
    if (m_readable[i])
        registry().insert(key, bytes);
}

void SendPreviewState::forget(int i)
{
    registry().remove(m_keys.at(i));
}

QByteArray SendPreviewState::bytesFor(const QString &key)
{
    return registry().value(key);
}

void SendPreviewState::setIndex(int index)
{
    // With no images the upper bound below would be -1, and std::clamp needs its low bound not
    // above its high one.
    if (m_images.isEmpty())
        return;
    index = std::clamp(index, 0, count() - 1);
    if (index == m_index)
        return;
    m_index = index;
    Q_EMIT indexChanged();
}

void SendPreviewState::setCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    Q_EMIT captionChanged();
}

QVariantList SendPreviewState::readableList() const
{
    QVariantList out;
    for (bool r : m_readable)
        out.append(r);
    return out;
}

QString SendPreviewState::counterText() const
{
    return count() > 1 ? QString::number(m_index + 1) + QStringLiteral(" / ") + QString::number(count()) : QString();
}

bool SendPreviewState::canSend() const
{
    return m_readable.contains(true);
}

void SendPreviewState::remove(int i)
{
    if (count() < 2 || i < 0 || i >= count())
        return;
    forget(i);
    m_images.removeAt(i);
    m_keys.removeAt(i);
    m_readable.removeAt(i);
    Q_EMIT imagesChanged();
    if (m_index > count() - 1)
        m_index = count() - 1;
    // Emitted even when the index stays, because counterText notifies through this signal:
    // removing the first of three while it shows turns "1 / 3" into "1 / 2".
    Q_EMIT indexChanged();
}

QByteArray SendPreviewState::currentBytes() const
{
    return isReadable(m_index) ? registry().value(m_keys.at(m_index)) : QByteArray();
}

void SendPreviewState::replaceCurrent(const QByteArray &png)
{
    if (png.isEmpty() || m_index < 0 || m_index >= count())
        return;
    // load() overwrites the key, so the old bytes must be dropped while it is still known.
    forget(m_index);
    const QString name = QStringLiteral("edited_") + QString::number(clock().nowMs()) + QStringLiteral(".png");
    m_images[m_index] = PickedImage{QString(), png, name, QStringLiteral("image/png")};
    load(m_index);
    Q_EMIT imagesChanged();
}

ImagePreviewResult SendPreviewState::result() const
{
    ImagePreviewResult r;
    for (qsizetype i = 0; i < m_images.size(); ++i) {
        if (m_readable.at(i))
            r.images.append(m_images.at(i));
    }
    r.caption = m_caption.trimmed();
    return r;
}

void SendPreviewState::send()
{
    if (canSend())
        Q_EMIT sent();
}

} // namespace kv
