#pragma once

#include "features/viewers/editor/image_editor_state.h"
#include "features/viewers/gallery/image_viewer_state.h"
#include "features/viewers/media_page/chat_media_page_state.h"
#include "features/viewers/preview/send_preview_state.h"
#include "features/viewers/video/video_player_state.h"

#include <QtQml/qqml.h>

namespace kv {

// The viewers' objects as view types. The pages declare them through the elements of viewers_views.h,
// which find their window's providers; the editor is declared as it is.

struct ImageViewerStateForeign
{
    Q_GADGET
    QML_FOREIGN(kv::ImageViewerState)
    QML_NAMED_ELEMENT(ImageViewerState)
    QML_UNCREATABLE("Declared as ImageGallery")
};

struct ChatMediaPageStateForeign
{
    Q_GADGET
    QML_FOREIGN(kv::ChatMediaPageState)
    QML_NAMED_ELEMENT(ChatMediaPageState)
    QML_UNCREATABLE("Declared as ChatMediaContent")
};

struct SendPreviewStateForeign
{
    Q_GADGET
    QML_FOREIGN(kv::SendPreviewState)
    QML_NAMED_ELEMENT(SendPreviewState)
    QML_UNCREATABLE("Declared as SendImagePreview")
};

struct VideoPlayerStateForeign
{
    Q_GADGET
    QML_FOREIGN(kv::VideoPlayerState)
    QML_NAMED_ELEMENT(VideoPlayerState)
};

struct ImageEditorStateForeign
{
    Q_GADGET
    QML_FOREIGN(kv::ImageEditorState)
    QML_NAMED_ELEMENT(ImageEditorState)
};

} // namespace kv
