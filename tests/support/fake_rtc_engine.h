/*
 * Lets call code run without a real video engine by putting a factory in place whose engines share
 * one FakeRtcWorld. install() has to run before the tested code creates its engine. Nearly every
 * override turns its arguments into a text line and hands it to rec(), which logs the line and
 * picks the error code to answer. Engines own the world jointly while the factory only watches it,
 * so it lives as long as the test or an engine holds it.
 */
#pragma once

// A scripted video-call engine for the call window's tests: it records every call as a line
// ("joinChannel(chan,tok,7)"), answers from its script (devices, screen sources, a failure code per
// call) and lets the test fire the engine's events through the registered handler.

#include "features/calls/engine/rtc_engine.h"

#include <QHash>
#include <QStringList>

#include <memory>

namespace kv::test {

// Read at the moment of each call, so a test can change the answers while an engine is running.
struct FakeRtcScript
{
    QList<rtc::DeviceInfo> videoDevices{{QStringLiteral("cam0"), QStringLiteral("Camera")}};
    QList<rtc::DeviceInfo> playbackDevices;
    QString playbackDevice;
    QList<rtc::ScreenCaptureSourceInfo> screenSources;
    // The key is the bare name without arguments, such as "joinChannel". Calls not listed answer
    // 0, apart from initialize.
    QHash<QString, int> failures; // call name → error code it answers
    // Used only when `failures` has no "initialize" entry, since that entry wins.
    int initializeResult = 0;
};

class FakeRtcEngine;

// What the tests see of every engine made while it is installed.
struct FakeRtcWorld
{
    FakeRtcScript script;
    QStringList calls;                     // every call of every engine, in order
    // Not owned: engines add themselves in their constructor and take themselves out in their
    // destructor, so a pointer copied from here dangles once its engine is gone.
    QList<FakeRtcEngine *> live;           // engines not yet destroyed
    int created = 0;
    // Counts release() calls, even those scripted to fail; destroying an engine does not raise it.
    int released = 0;

    // The newest engine still alive, or nullptr when there is none.
    FakeRtcEngine *last() const { return live.isEmpty() ? nullptr : live.last(); }
    // Matches by prefix, so "enableAudio" also counts "enableAudioVolumeIndication(...)", while
    // "enableLocalVideo(1)" counts only the calls that switch it on.
    int count(const QString &prefix) const
    {
        int n = 0;
        for (const QString &c : calls)
            n += c.startsWith(prefix) ? 1 : 0;
        return n;
    }
    // Installs the factory that makes FakeRtcEngines of this world (and removes it when the world goes).
    static std::shared_ptr<FakeRtcWorld> install();
};

class FakeRtcEngine final : public RtcEngine
{
public:
    explicit FakeRtcEngine(std::shared_ptr<FakeRtcWorld> world) : m_world(std::move(world))
    {
        ++m_world->created;
        m_world->live.append(this);
    }
    ~FakeRtcEngine() override { m_world->live.removeAll(this); }

    // The handler registered last, through which a test fires events; null before registration and
    // after unregistering.
    rtc::RtcEventHandler *handler = nullptr;

    int initialize(const QString &appId, int) override { return rec(QStringLiteral("initialize(") + appId + QLatin1Char(')'), m_world->script.initializeResult); }
    void registerEventHandler(rtc::RtcEventHandler *h) override
    {
        handler = h;
        // Logged directly instead of through rec(), as there is no result to return, so a
        // `failures` entry has no effect here.
        m_world->calls.append(h ? QStringLiteral("registerEventHandler") : QStringLiteral("unregisterEventHandler"));
    }
    int release() override
    {
        ++m_world->released;
        return rec(QStringLiteral("release"));
    }
    int enableAudio() override { return rec(QStringLiteral("enableAudio")); }
    int enableAudioVolumeIndication(int i, int s, bool v) override
    {
        // Flags are logged as 1 or 0: the arguments 200, 3 and true give
        // "enableAudioVolumeIndication(200,3,1)".
        return rec(QStringLiteral("enableAudioVolumeIndication(%1,%2,%3)").arg(i).arg(s).arg(v));
    }
    int enableVideo() override { return rec(QStringLiteral("enableVideo")); }
    int disableVideo() override { return rec(QStringLiteral("disableVideo")); }
    int enableLocalVideo(bool e) override { return rec(QStringLiteral("enableLocalVideo(%1)").arg(e)); }
    int startPreview(int s) override { return rec(QStringLiteral("startPreview(%1)").arg(s)); }
    int stopPreview() override { return rec(QStringLiteral("stopPreview")); }
    int setEnableSpeakerphone(bool on) override { return rec(QStringLiteral("setEnableSpeakerphone(%1)").arg(on)); }
    int switchCamera() override { return rec(QStringLiteral("switchCamera")); }
    int joinChannel(const QString &token, const QString &channel, qint64 uid, const rtc::ChannelMediaOptions &) override
    {
        // The log puts the channel before the token, the reverse of the parameter order, and
        // leaves the media options out.
        return rec(QStringLiteral("joinChannel(%1,%2,%3)").arg(channel, token).arg(uid));
    }
    int leaveChannel() override { return rec(QStringLiteral("leaveChannel")); }
    int updateChannelMediaOptions(const rtc::ChannelMediaOptions &o) override
    {
        // Keeps an option left unset apart from one set to false: camera false, screen video true
        // and screen unset give "camera=0,screenVideo=1,screen=-".
        const auto f = [](const std::optional<bool> &b) { return b ? QString::number(int(*b)) : QStringLiteral("-"); };
        return rec(QStringLiteral("updateChannelMediaOptions(camera=%1,screenVideo=%2,screen=%3)")
                       .arg(f(o.publishCameraTrack), f(o.publishScreenCaptureVideo), f(o.publishScreenTrack)));
    }
    int setLocalPublishFallbackOption(int o) override { return rec(QStringLiteral("setLocalPublishFallbackOption(%1)").arg(o)); }
    int setRemoteSubscribeFallbackOption(int o) override { return rec(QStringLiteral("setRemoteSubscribeFallbackOption(%1)").arg(o)); }
    int renewToken(const QString &t) override { return rec(QStringLiteral("renewToken(") + t + QLatin1Char(')')); }
    int muteLocalAudioStream(bool m) override { return rec(QStringLiteral("muteLocalAudioStream(%1)").arg(m)); }
    int muteLocalVideoStream(bool m) override { return rec(QStringLiteral("muteLocalVideoStream(%1)").arg(m)); }
    int muteRemoteVideoStream(qint64 uid, bool m) override { return rec(QStringLiteral("muteRemoteVideoStream(%1,%2)").arg(uid).arg(m)); }
    // `error` is written without a null check, so callers must pass a valid pointer. The scripted
    // list comes back even with a failure code, so only `error` tells the two cases apart.
    QList<rtc::DeviceInfo> enumerateVideoDevices(int *error) override
    {
        *error = rec(QStringLiteral("enumerateVideoDevices"));
        return m_world->script.videoDevices;
    }
    QList<rtc::DeviceInfo> enumeratePlaybackDevices(int *error) override
    {
        *error = rec(QStringLiteral("enumeratePlaybackDevices"));
        return m_world->script.playbackDevices;
    }
    QString getPlaybackDevice(int *error) override
    {
        *error = rec(QStringLiteral("getPlaybackDevice"));
        return m_world->script.playbackDevice;
    }
    int setPlaybackDevice(const QString &id) override
    {
        // A scripted failure leaves the current device as it was, so getPlaybackDevice() goes on
        // answering the old one.
        const int result = rec(QStringLiteral("setPlaybackDevice(") + id + QLatin1Char(')'));
        if (result == 0)
            m_world->script.playbackDevice = id; // the engine plays through it from now on
        return result;
    }
    QList<rtc::ScreenCaptureSourceInfo> getScreenCaptureSources(int, int, int, int, bool, int *error) override
    {
        *error = rec(QStringLiteral("getScreenCaptureSources"));
        return m_world->script.screenSources;
    }
    // Only the window id reaches the log; the region and capture parameters are dropped.
    int startScreenCaptureByWindowId(qint64 id, const rtc::Rectangle &, const rtc::ScreenCaptureParameters &) override
    {
        return rec(QStringLiteral("startScreenCaptureByWindowId(%1)").arg(id));
    }
    int startScreenCaptureByDisplayId(qint64 id, const rtc::Rectangle &, const rtc::ScreenCaptureParameters &) override
    {
        return rec(QStringLiteral("startScreenCaptureByDisplayId(%1)").arg(id));
    }
    int stopScreenCapture() override { return rec(QStringLiteral("stopScreenCapture")); }
    int setupLocalVideo(const rtc::VideoCanvas &) override { return rec(QStringLiteral("setupLocalVideo")); }
    int setupRemoteVideo(const rtc::VideoCanvas &) override { return rec(QStringLiteral("setupRemoteVideo")); }

private:
    // Logs the call before looking up its result, so failed calls are counted too. The name is the
    // text before the first "(", or the whole line when there is none: with `failures` holding
    // joinChannel → -1, "joinChannel(chan,tok,7)" is cut to "joinChannel" and answers -1.
    int rec(const QString &call, int result = 0)
    {
        m_world->calls.append(call);
        const QString name = call.section(QLatin1Char('('), 0, 0);
        return m_world->script.failures.value(name, result);
    }
    // Shared ownership, because the destructor still writes to `live` after the test may have let
    // go of the world.
    std::shared_ptr<FakeRtcWorld> m_world;
};

// Defined after FakeRtcEngine because make_unique needs the complete class. The caller must keep
// the returned pointer: if it is dropped before an engine exists, the world is gone.
inline std::shared_ptr<FakeRtcWorld> FakeRtcWorld::install()
{
    auto world = std::make_shared<FakeRtcWorld>();
    // A strong pointer in the lambda would keep the world alive for as long as the factory is
    // stored.
    std::weak_ptr<FakeRtcWorld> weak = world;
    setRtcEngineFactory([weak]() -> std::unique_ptr<RtcEngine> {
        if (auto w = weak.lock())
            return std::make_unique<FakeRtcEngine>(w);
        // The factory itself is not taken out; once its world is gone it hands out this engine
        // instead.
        return std::make_unique<UnavailableRtcEngine>();
    });
    return world;
}

} // namespace kv::test
