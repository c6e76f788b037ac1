#pragma once

#include "features/chat/attachments/room_attachments.h"
#include "utils/async.h"

#include <QPointer>
#include <QQmlParserStatus>
#include <QQuickWindow>
#include <QtQml/qqmlregistration.h>

namespace kv {

class PortalFilePicker;

// The room's attachments as the page declares them: finds its window's provider container, shows
// toasts, asks with the confirm dialog of its view, opens the desktop's file and folder choosers, serves
// the pending images as "image://kvpasted/<key>", and takes Ctrl+V in its window: into the composer
// unless another text field has the focus.
class RoomAttachmentsItem : public kv::RoomAttachments, public QQmlParserStatus
{
    Q_OBJECT
    QML_NAMED_ELEMENT(RoomAttachments)
    Q_INTERFACES(QQmlParserStatus)
    Q_PROPERTY(QQuickWindow *window READ window WRITE setWindow NOTIFY windowChanged)
    // Ctrl+V is taken only while the room is on screen.
    Q_PROPERTY(bool keysEnabled MEMBER m_keysEnabled NOTIFY keysEnabledChanged)

public:
    explicit RoomAttachmentsItem(QObject *parent = nullptr);
    ~RoomAttachmentsItem() override;

    void classBegin() override {}
    void componentComplete() override;

    QQuickWindow *window() const { return m_window; }
    void setWindow(QQuickWindow *window);

    Q_INVOKABLE void pickFile();
    Q_INVOKABLE void pickFolder();
    Q_INVOKABLE void pickFromGallery();
    // The confirm dialog's answer.
    Q_INVOKABLE void answerConfirm(bool send);
    Q_INVOKABLE QString fileSizeText(qint64 bytes) const;
    Q_INVOKABLE QString iconOfMime(const QString &mime) const;

Q_SIGNALS:
    void windowChanged();
    void keysEnabledChanged();
    // The view opens its confirm dialog and answers with answerConfirm().
    void confirmRequested(const QString &title, const QString &subtitle, const QString &icon);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    PortalFilePicker *m_picker = nullptr;
    QPointer<QQuickWindow> m_window;
    std::optional<PendingResult<bool>> m_confirmAnswer;
    bool m_keysEnabled = true;
};

} // namespace kv
