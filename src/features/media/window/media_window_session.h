#pragma once

#include "features/media/models/media_window_payload.h"
#include "state/provider.h"
#include "windows/window_registry.h"

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QWindow>

#include <memory>
#include <optional>

namespace kv {

// The media window's side of the channel and the payload it shows: "open" makes a readable payload the
// shown one and shows and focuses the window; "closed" and every close request clear it and hide the
// window, which is never destroyed. At start it sends "ready" so the main window resends its last
// payload.
class MediaWindowSession : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool hasPayload READ hasPayload NOTIFY payloadChanged)
    Q_PROPERTY(QString title READ title NOTIFY payloadChanged)
    Q_PROPERTY(QVariantList forwardTargets READ forwardTargetList NOTIFY payloadChanged)
    Q_PROPERTY(bool maximized READ maximized NOTIFY maximizedChanged)

public:
    MediaWindowSession() = default;
    ~MediaWindowSession() override;

    // Registers the handler for this window and sends "ready" (its failure is ignored).
    void attach(qint64 windowId, QWindow *window);

    bool hasPayload() const { return m_payload.has_value(); }
    const std::optional<MediaWindowPayload> &payload() const { return m_payload; }
    QString title() const { return m_payload ? m_payload->title : QString(); }
    QVariantList forwardTargetList() const;
    bool maximized() const;

    // The title bar's buttons and the desktop's close: a close clears the payload and hides.
    Q_INVOKABLE void requestClose();
    Q_INVOKABLE void minimize();
    Q_INVOKABLE void toggleMaximize();
    // Moves the window with the pointer (the title bar's drag area).
    Q_INVOKABLE void startMove();

    // Sends "forward" to the main window; true when it answered that the message was written.
    QCoro::Task<bool> forward(MediaForwardRequest request);

    qint64 windowId() const { return m_windowId; }

Q_SIGNALS:
    void payloadChanged();
    void maximizedChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void handle(const WindowCall &call, WindowReply reply);
    void setPayload(std::optional<MediaWindowPayload> payload);

    qint64 m_windowId = -1;
    QPointer<QWindow> m_window;
    std::unique_ptr<WindowChannel> m_channel;
    std::optional<MediaWindowPayload> m_payload;
};

extern const Provider<MediaWindowSession> mediaWindowSessionProvider;

// Starts the media window application in a window the registry created: its session in the window's
// container, attached to the loaded root window.
void startMediaWindowApp(ProviderContainer &container, qint64 windowId, QWindow *window);

} // namespace kv
