/*
 * Registers three C++ classes with QML under their own names, so that views can use them as
 * property types and reach their members. The wrapper structs hold no data, and QML cannot create
 * the objects itself: it must be handed existing instances.
 */
#pragma once

#include "features/chat/attachments/chat_upload_queue.h"
#include "features/chat/attachments/voice_recording.h"
#include "features/chat/composer/composer_controller.h"

#include <QtQml/qqml.h>

namespace kv {

// The attachments' objects as view types: the room's attachments item hands them out.

struct ChatUploadQueueForeign
{
    Q_GADGET
    QML_FOREIGN(kv::ChatUploadQueue)
    QML_NAMED_ELEMENT(ChatUploadQueue)
    QML_UNCREATABLE("Provided by its provider")
};

struct VoiceRecordingForeign
{
    Q_GADGET
    QML_FOREIGN(kv::VoiceRecording)
    QML_NAMED_ELEMENT(VoiceRecording)
    QML_UNCREATABLE("Owned by the room's attachments")
};

struct ComposerControllerForeign
{
    Q_GADGET
    QML_FOREIGN(kv::ComposerController)
    QML_NAMED_ELEMENT(ComposerController)
    QML_UNCREATABLE("Declared as Composer")
};

} // namespace kv
