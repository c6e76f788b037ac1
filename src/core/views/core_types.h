#pragma once

#include "models/profile.h"
#include "providers/theme_settings.h"
#include "router/app_router.h"
#include "router/split_selection.h"
#include "services/media/media_player.h"

#include <QtQml/qqml.h>

namespace kv {

// The core's provider objects that views read, as view types: views get them from the watches.

struct AppRouterForeign
{
    Q_GADGET
    QML_FOREIGN(kv::AppRouter)
    QML_NAMED_ELEMENT(AppRouter)
    QML_UNCREATABLE("Provided by its provider")
};

struct SplitSelectionForeign
{
    Q_GADGET
    QML_FOREIGN(kv::SplitSelection)
    QML_NAMED_ELEMENT(SplitSelection)
    QML_UNCREATABLE("The base of a feature's selection")
};

struct ThemeModeControllerForeign
{
    Q_GADGET
    QML_FOREIGN(kv::ThemeModeController)
    QML_NAMED_ELEMENT(ThemeModeController)
    QML_UNCREATABLE("Provided by its provider")
};

struct TextScaleControllerForeign
{
    Q_GADGET
    QML_FOREIGN(kv::TextScaleController)
    QML_NAMED_ELEMENT(TextScaleController)
    QML_UNCREATABLE("Provided by its provider")
};

// A person's profile as a view value (`profile`): rows and menus are given one by their lists.
struct ProfileForeign
{
    Q_GADGET
    QML_FOREIGN(kv::Profile)
    QML_VALUE_TYPE(profile)
};

// The video player interface the player items implement (services/media/media_player.h).
struct MediaPlayerForeign
{
    Q_GADGET
    QML_FOREIGN(kv::MediaPlayer)
    QML_NAMED_ELEMENT(MediaPlayer)
    QML_UNCREATABLE("A player item provides it")
};

} // namespace kv
