#pragma once

#include "features/chat/image_preview/image_preview.h"

#include <QObject>
#include <QStringList>
#include <QVariantList>

namespace kv {

// The send preview of picked images: which one shows, the caption, removals and edits. Each image is
// read once; one whose bytes cannot be read or decoded shows as broken and is never sent.
class SendPreviewState : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY imagesChanged)
    Q_PROPERTY(int index READ index WRITE setIndex NOTIFY indexChanged)
    Q_PROPERTY(QString caption READ caption WRITE setCaption NOTIFY captionChanged)
    // Keys of the images for the "image://kvpreview/" provider, in order.
    Q_PROPERTY(QStringList keys READ keys NOTIFY imagesChanged)
    // Per image, whether it could be read.
    Q_PROPERTY(QVariantList readable READ readableList NOTIFY imagesChanged)
    Q_PROPERTY(QString counterText READ counterText NOTIFY indexChanged)
    Q_PROPERTY(bool canSend READ canSend NOTIFY imagesChanged)

public:
    explicit SendPreviewState(QObject *parent = nullptr);
    ~SendPreviewState() override;

    void setImages(const QList<PickedImage> &images, const QString &caption);
    const QList<PickedImage> &images() const { return m_images; }

    int count() const { return int(m_images.size()); }
    int index() const { return m_index; }
    void setIndex(int index);
    QString caption() const { return m_caption; }
    void setCaption(const QString &caption);
    QStringList keys() const { return m_keys; }
    QVariantList readableList() const;
    bool isReadable(int i) const { return i >= 0 && i < m_readable.size() && m_readable.at(i); }
    // "2 / 5" with more than one image, else empty.
    QString counterText() const;
    bool canSend() const;

    // Drops image `i` (only while there are several); the index moves to the last when it was past it.
    Q_INVOKABLE void remove(int i);
    // The bytes of the image on screen, for the editor; empty when it cannot be read.
    Q_INVOKABLE QByteArray currentBytes() const;
    // The editor's answer: the image on screen becomes "edited_<ms>.png", "image/png", held in memory.
    Q_INVOKABLE void replaceCurrent(const QByteArray &png);
    // The readable images in order and the trimmed caption.
    ImagePreviewResult result() const;
    Q_INVOKABLE void send();

    // The bytes behind a key (for the image provider); empty for an unknown key.
    static QByteArray bytesFor(const QString &key);

Q_SIGNALS:
    void imagesChanged();
    void indexChanged();
    void captionChanged();
    void sent();

private:
    void load(int i);
    void forget(int i);

    QList<PickedImage> m_images;
    QStringList m_keys;
    QList<bool> m_readable;
    int m_index = 0;
    QString m_caption;
};

} // namespace kv
