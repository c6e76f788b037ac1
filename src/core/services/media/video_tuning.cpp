#include "services/media/video_tuning.h"


#include "services/media/mpv_library.h"
#include "utils/loopback_url.h"

#include <atomic>

namespace kv {

namespace {
std::atomic_bool g_localAllowed{false};
std::atomic_bool g_loopbackHttp{false};
} // namespace

QList<MpvOption> videoOutputConfiguration()
{
    return {{"hwdec", "no"}};
}

QList<MpvOption> videoPlaybackTuning()
{
    return {{"stream-buffer-size", "4MiB"}, {"hr-seek-framedrop", "yes"}};
}

QList<MpvOption> videoPlayerOptions()
{
    return videoOutputConfiguration() + videoPlaybackTuning();
}

QList<MpvOption> mpvLockdownOptions()
{
    return {
        {"config", "no"},
        {"load-scripts", "no"},
        {"ytdl", "no"},
        {"osc", "no"},
        {"input-default-bindings", "no"},
        {"input-vo-keyboard", "no"},
        {"terminal", "no"},
    };
}

bool isAllowedVideoUrl(const QUrl &url)
{
    if (!url.isValid() || url.isRelative())
        return false;
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https")
        return !url.host().isEmpty();
    if (scheme == u"http" && g_loopbackHttp.load())
        return isLoopbackHost(url.host());
    if (!g_localAllowed.load())
        return false;
    if (scheme == u"file")
        return url.isLocalFile() && !url.toLocalFile().isEmpty();
    if (scheme == u"http")
        return isLoopbackHost(url.host());
    return false;
}

void setLocalVideoSourcesAllowedForTesting(bool allowed)
{
    g_localAllowed.store(allowed);
}

void setLoopbackVideoAllowed(bool allowed)
{
    g_loopbackHttp.store(allowed);
}

Result<void> openTunedVideo(mpv_handle *player, const QUrl &url)
{
    const MpvLibrary *mpv = mpvLibrary();
    if (!player || !mpv)
        return Error::other(QStringLiteral("no player"));
    if (!isAllowedVideoUrl(url))
        return Error::other(QStringLiteral("video URL refused"));
    for (const MpvOption &o : videoPlaybackTuning()) {
        if (mpv->set_property_string(player, o.name.constData(), o.value.constData()) < 0)
            break;
    }
    const QByteArray target = url.isLocalFile() ? url.toLocalFile().toUtf8() : url.toEncoded();
    const char *cmd[] = {"loadfile", target.constData(), "replace", nullptr};
    if (mpv->set_property_string(player, "pause", "no") < 0 || mpv->command(player, cmd) < 0)
        return Error::other(QStringLiteral("could not open the video"));
    return {};
}

} // namespace kv
