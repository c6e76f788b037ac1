#pragma once

// The call window's view types: its session through a watch, and the video view the engine draws into.

#include "features/calls/engine/agora_service.h"
#include "features/calls/window/call_window_session.h"
#include "views/provider_watch.h"

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqml.h>

namespace kv {

struct CallWindowSessionForeign
{
    Q_GADGET
    QML_FOREIGN(kv::CallWindowSession)
    QML_NAMED_ELEMENT(CallWindowSession)
    QML_UNCREATABLE("Provided by its provider")
};

// The call window's session, for the views of that window.
class CallWindowSessionWatch : public kv::ProviderWatch
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kv::CallWindowSession *value READ value NOTIFY valueChanged)
public:
    explicit CallWindowSessionWatch(QObject *parent = nullptr) : ProviderWatch(callWindowSessionProvider, parent) {}
    CallWindowSession *value() const { return valueAs<CallWindowSession>(); }
};

struct AgoraServiceForeign
{
    Q_GADGET
    QML_FOREIGN(kv::AgoraService)
    QML_NAMED_ELEMENT(AgoraService)
    QML_UNCREATABLE("Made by the media controller")
};

// One video stream of the call: the local camera or screen (uid 0) or a remote user's, drawn by the
// engine of `engine` into this item. Engine that cannot draw (the shipped one): the item stays empty.
class RtcVideoView : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kv::AgoraService *engine READ engine WRITE setEngine NOTIFY viewChanged)
    Q_PROPERTY(qint64 uid READ uid WRITE setUid NOTIFY viewChanged)
    Q_PROPERTY(bool screen READ screen WRITE setScreen NOTIFY viewChanged)
    Q_PROPERTY(bool fit READ fit WRITE setFit NOTIFY viewChanged)
    Q_PROPERTY(QString channelId READ channelId WRITE setChannelId NOTIFY viewChanged)
    Q_PROPERTY(qint64 ownUid READ ownUid WRITE setOwnUid NOTIFY viewChanged)
public:
    explicit RtcVideoView(QQuickItem *parent = nullptr) : QQuickItem(parent) {}
    ~RtcVideoView() override;

    AgoraService *engine() const { return m_engine; }
    void setEngine(AgoraService *engine);
    qint64 uid() const { return m_uid; }
    void setUid(qint64 uid);
    bool screen() const { return m_screen; }
    void setScreen(bool screen);
    bool fit() const { return m_fit; }
    void setFit(bool fit);
    const QString &channelId() const { return m_channelId; }
    void setChannelId(const QString &id);
    qint64 ownUid() const { return m_ownUid; }
    void setOwnUid(qint64 uid);

Q_SIGNALS:
    void viewChanged();

private:
    void attachCanvas(bool detach = false);

    QPointer<AgoraService> m_engine;
    qint64 m_uid = 0;
    bool m_screen = false;
    bool m_fit = false;
    QString m_channelId;
    qint64 m_ownUid = 0;
};

} // namespace kv
