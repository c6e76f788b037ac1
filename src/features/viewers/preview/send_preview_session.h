#pragma once

#include "features/chat/image_preview/image_preview.h"

#include <QObject>

#include <optional>

namespace kv {

// One showing of the send preview: the images and caption it starts from, handed to the page with its
// route, and the answer the page gives once (a result when the user sends, nothing otherwise).
class SendPreviewSession : public QObject
{
    Q_OBJECT
public:
    SendPreviewSession(QList<PickedImage> images, QString caption, QObject *parent = nullptr);

    const QList<PickedImage> &images() const { return m_images; }
    const QString &caption() const { return m_caption; }
    bool answered() const { return m_answered; }
    const std::optional<ImagePreviewResult> &result() const { return m_result; }
    // The first answer counts; later ones are ignored.
    void answer(std::optional<ImagePreviewResult> result);

Q_SIGNALS:
    void answeredChanged();

private:
    QList<PickedImage> m_images;
    QString m_caption;
    bool m_answered = false;
    std::optional<ImagePreviewResult> m_result;
};

// The chat room's image preview: pushes "/send-images" with a session and waits for its answer.
QCoro::Task<std::optional<ImagePreviewResult>> showSendPreview(ProviderContainer &container, QList<PickedImage> images,
                                                               QString caption);

} // namespace kv
