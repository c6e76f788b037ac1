/*
 * Connects the call window's QML types to the program: the state object starts on its window's
 * provider container, and the video item hands itself to the engine as a canvas. RtcVideoView
 * keeps the engine's registration in step with its properties by detaching under the old values
 * and attaching under the new ones.
 */
#include "features/calls/views/call_window_views.h"

#include <QQmlEngine>

namespace kv {

void CallWindowState::componentComplete()
{
    // Runs once QML has set the initial properties; without a provider scope on this QML engine
    // the state is simply not started.
    if (ProviderScope *scope = ProviderWatch::scopeOf(qmlEngine(this)))
        start(&scope->container());
}

RtcVideoView::~RtcVideoView()
{
    // The engine holds a raw pointer to this item, so it must let go before the item is gone.
    attachCanvas(true);
}

void RtcVideoView::attachCanvas(bool detach)
{
    RtcEngine *engine = m_engine ? m_engine->engine() : nullptr;
    if (!engine)
        return;
    rtc::VideoCanvas canvas;
    // Goes through QQuickItem before void because the engine casts the pointer back to QQuickItem;
    // both ends must name the same type.
    canvas.view = detach ? nullptr : static_cast<void *>(static_cast<QQuickItem *>(this));
    canvas.uid = m_uid;
    canvas.sourceType = m_screen ? rtc::VideoSourceScreen : rtc::VideoSourceCamera;
    canvas.renderMode = m_fit ? rtc::RenderModeFit : rtc::RenderModeHidden;
    canvas.channelId = m_channelId;
    canvas.localUid = m_ownUid;
    // Uid 0 means the local user, whose camera and screen are told apart by sourceType.
    if (m_uid == 0)
        engine->setupLocalVideo(canvas);
    else
        engine->setupRemoteVideo(canvas);
}

// The detach must run before the member changes, since the canvas is identified by those values.
// Going from uid 7 to 9 first clears the view of 7, then registers 9; the other order would leave
// 7 pointing here.
#define KV_VIDEO_SETTER(name, member, type)                                                                            \
    void RtcVideoView::name(type value)                                                                               \
    {                                                                                                                 \
        if (member == value)                                                                                          \
            return;                                                                                                   \
        attachCanvas(true);                                                                                           \
        member = value;                                                                                               \
        attachCanvas();                                                                                               \
        Q_EMIT viewChanged();                                                                                         \
    }

KV_VIDEO_SETTER(setUid, m_uid, qint64)
KV_VIDEO_SETTER(setScreen, m_screen, bool)
KV_VIDEO_SETTER(setFit, m_fit, bool)
KV_VIDEO_SETTER(setChannelId, m_channelId, const QString &)
KV_VIDEO_SETTER(setOwnUid, m_ownUid, qint64)

#undef KV_VIDEO_SETTER

void RtcVideoView::setEngine(AgoraService *engine)
{
    if (m_engine == engine)
        return;
    // Still reaches the old engine, which would otherwise keep drawing into this item.
    attachCanvas(true);
    m_engine = engine;
    attachCanvas();
    Q_EMIT viewChanged();
}

} // namespace kv
