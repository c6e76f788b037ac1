/*
 * Registers VoiceClipState with QML as a type views can create.
 */
#pragma once

#include "features/chat/voice_bubbles/voice_clip_state.h"

#include <QtQml/qqml.h>

namespace kv {

struct VoiceClipStateForeign
{
    Q_GADGET
    QML_FOREIGN(kv::VoiceClipState)
    QML_NAMED_ELEMENT(VoiceClipState)
};

} // namespace kv
