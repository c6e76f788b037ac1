#pragma once

#include "features/media/actions/media_actions.h"
#include "features/media/viewer/media_viewer_state.h"
#include "features/media/viewer/remote_image_state.h"
#include "features/media/viewer/video_seek_bar_state.h"
#include "features/media/window/media_window_session.h"

#include <QtQml/qqml.h>

namespace kv {

// The media feature's objects as view types. The session comes from its watch; the viewer, the actions,
// a remote picture and a seek bar are made by the views that show them.

struct MediaWindowSessionForeign
{
    Q_GADGET
    QML_FOREIGN(kv::MediaWindowSession)
    QML_NAMED_ELEMENT(MediaWindowSession)
    QML_UNCREATABLE("Provided by its provider")
};

struct MediaViewerStateForeign
{
    Q_GADGET
    QML_FOREIGN(kv::MediaViewerState)
    QML_NAMED_ELEMENT(MediaViewerState)
};

struct MediaActionsForeign
{
    Q_GADGET
    QML_FOREIGN(kv::MediaActions)
    QML_NAMED_ELEMENT(MediaActions)
};

struct RemoteImageStateForeign
{
    Q_GADGET
    QML_FOREIGN(kv::RemoteImageState)
    QML_NAMED_ELEMENT(RemoteImageState)
};

struct VideoSeekBarStateForeign
{
    Q_GADGET
    QML_FOREIGN(kv::VideoSeekBarState)
    QML_NAMED_ELEMENT(VideoSeekBarState)
};

} // namespace kv
