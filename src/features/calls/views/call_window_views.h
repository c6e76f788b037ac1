#pragma once

// The call window's view types: its session through a watch, and the video view the engine draws into.

#include "features/calls/engine/agora_service.h"
#include "features/calls/window/call_window_session.h"
#include "features/calls/window/call_window_view.h"
#include "views/provider_watch.h"

#include <QPointer>
#include <QQmlParserStatus>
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

struct CallWindowViewModelForeign
{
    Q_GADGET
    QML_FOREIGN(kv::CallWindowViewModel)
    QML_NAMED_ELEMENT(CallWindowViewModel)
    QML_UNCREATABLE("Declared as CallWindowState")
};

struct CallWindowTileModelForeign
{
    Q_GADGET
    QML_FOREIGN(kv::CallWindowTileModel)
    QML_NAMED_ELEMENT(CallWindowTileModel)
    QML_UNCREATABLE("Held by the call window's view-model")
};

// What the call window's screens show, attached to its window's providers when complete.
class CallWindowState : public kv::CallWindowViewModel, public QQmlParserStatus
{
    Q_OBJECT
    QML_ELEMENT
    Q_INTERFACES(QQmlParserStatus)
public:
    explicit CallWindowState(QObject *parent = nullptr) : CallWindowViewModel(parent) {}
    void classBegin() override {}
    void componentComplete() override;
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
    // Engine uids are unsigned 32-bit: a double holds them exactly, and QML knows the type.
    Q_PROPERTY(double uid READ uidValue WRITE setUidValue NOTIFY viewChanged)
    Q_PROPERTY(bool screen READ screen WRITE setScreen NOTIFY viewChanged)
    Q_PROPERTY(bool fit READ fit WRITE setFit NOTIFY viewChanged)
    Q_PROPERTY(QString channelId READ channelId WRITE setChannelId NOTIFY viewChanged)
    Q_PROPERTY(double ownUid READ ownUidValue WRITE setOwnUidValue NOTIFY viewChanged)
    // The rounding of the tile the picture fills.
    Q_PROPERTY(double radius MEMBER m_radius NOTIFY radiusChanged)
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
    double uidValue() const { return double(m_uid); }
    void setUidValue(double uid) { setUid(qint64(uid)); }
    double ownUidValue() const { return double(m_ownUid); }
    void setOwnUidValue(double uid) { setOwnUid(qint64(uid)); }

Q_SIGNALS:
    void viewChanged();
    void radiusChanged();

private:
    void attachCanvas(bool detach = false);

    QPointer<AgoraService> m_engine;
    qint64 m_uid = 0;
    bool m_screen = false;
    bool m_fit = false;
    QString m_channelId;
    qint64 m_ownUid = 0;
    double m_radius = 0;
};

} // namespace kv
