#pragma once

#include "utils/result.h"

#include <QByteArray>
#include <QList>
#include <QUrl>

struct mpv_handle;

namespace kv {

// One libmpv option or property: name and value in mpv's string form.
struct MpvOption
{
    QByteArray name;
    QByteArray value;
    bool operator==(const MpvOption &o) const = default;
};

// The video-output settings of in-app players: hardware-accelerated decoding off; every other output
// setting keeps mpv's default.
QList<MpvOption> videoOutputConfiguration();
// The properties every in-app player sets, in this order, before it opens a video: a 4 MiB stream
// buffer, then frame dropping while seeking precisely.
QList<MpvOption> videoPlaybackTuning();
// Both of the above: everything an in-app player sets before it opens a video.
QList<MpvOption> videoPlayerOptions();

// Options set on every libmpv handle before mpv_initialize: no user config, no scripts, no youtube-dl
// hook, no default key bindings. Nothing but the media it is given gets loaded.
QList<MpvOption> mpvLockdownOptions();

// Only https URLs are handed to libmpv. Tests may also allow plain http on the loopback interface and
// local files; that allowance is off unless a test turns it on.
bool isAllowedVideoUrl(const QUrl &url);
void setLocalVideoSourcesAllowedForTesting(bool allowed);
// Plain http on the loopback interface only (never local files), for a deployment whose own files live
// there (the local backend stand-in).
void setLoopbackVideoAllowed(bool allowed);

// Tunes a player with videoPlaybackTuning() (stopping at the first property mpv refuses; that never
// stops the video) and opens the URL with playback starting. A URL
// that isAllowedVideoUrl() refuses is not opened.
Result<void> openTunedVideo(mpv_handle *player, const QUrl &url);

} // namespace kv
