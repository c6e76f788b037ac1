#pragma once

#include "features/viewers/gallery/image_viewer_state.h"
#include "features/viewers/media_page/chat_media_page_state.h"
#include "features/viewers/preview/send_preview_state.h"

#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickPaintedItem>
#include <QtQml/qqml.h>

namespace kv {

class ImageEditorState;
class SendPreviewSession;

// The gallery as a page declares it: finds its window's providers and shows its reports as toasts.
class ImageGallery : public kv::ImageViewerState, public QQmlParserStatus
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ImageGallery)
    Q_INTERFACES(QQmlParserStatus)
public:
    explicit ImageGallery(QObject *parent = nullptr);
    void classBegin() override {}
    void componentComplete() override;
};

// The chat media page's content for one chat, from its window's providers.
class ChatMediaContent : public kv::ChatMediaPageState, public QQmlParserStatus
{
    Q_OBJECT
    QML_NAMED_ELEMENT(ChatMediaContent)
    Q_INTERFACES(QQmlParserStatus)
public:
    explicit ChatMediaContent(QObject *parent = nullptr);
    void classBegin() override {}
    void componentComplete() override;
};

// The send preview over the session its route hands it: sending answers the session with the result,
// and a page that goes away unanswered answers nothing.
class SendImagePreview : public kv::SendPreviewState, public QQmlParserStatus
{
    Q_OBJECT
    QML_NAMED_ELEMENT(SendImagePreview)
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QObject *session READ session WRITE setSession NOTIFY sessionChanged)
public:
    explicit SendImagePreview(QObject *parent = nullptr);
    ~SendImagePreview() override;
    QObject *session() const;
    void setSession(QObject *session);
    void classBegin() override {}
    void componentComplete() override;
    // Closes without sending.
    Q_INVOKABLE void dismiss();
Q_SIGNALS:
    void sessionChanged();
private:
    QPointer<SendPreviewSession> m_session;
};

// Shows the editor's picture fitted inside the item and turns pointer positions into picture pixels.
class ImageEditorCanvas : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kv::ImageEditorState *editor READ editor WRITE setEditor NOTIFY editorChanged)
    Q_PROPERTY(QRectF pictureRect READ pictureRect NOTIFY pictureRectChanged)
public:
    explicit ImageEditorCanvas(QQuickItem *parent = nullptr);
    ImageEditorState *editor() const { return m_editor; }
    void setEditor(ImageEditorState *editor);
    // Where the picture is drawn, in item coordinates.
    QRectF pictureRect() const;
    Q_INVOKABLE QPointF toPicture(double x, double y) const;
    void paint(QPainter *painter) override;
Q_SIGNALS:
    void editorChanged();
    void pictureRectChanged();
protected:
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
private:
    QPointer<ImageEditorState> m_editor;
};

} // namespace kv
