/*
 * Makes two classes of the updates feature known to QML through foreign-type gadgets, so views can
 * name the types and their enums but cannot create instances themselves.
 */
#pragma once

#include "features/updates/banner/desktop_update_notifier.h"
#include "features/updates/whats_new/release_cards.h"

#include <QtQml/qqml.h>

namespace kv {

// The updates feature's objects as view types.

struct DesktopUpdateNotifierForeign
{
    Q_GADGET
    QML_FOREIGN(kv::DesktopUpdateNotifier)
    QML_NAMED_ELEMENT(DesktopUpdateNotifier)
    QML_UNCREATABLE("Read through DesktopUpdateWatch")
};

struct WhatsNewStateForeign
{
    Q_GADGET
    QML_FOREIGN(kv::WhatsNewState)
    QML_NAMED_ELEMENT(WhatsNewState)
    QML_UNCREATABLE("Read through WhatsNewWatch")
};

} // namespace kv
