/*
 * Gives QML two creatable handles, each tied at construction to one provider of the updates
 * feature and exposing that provider's object as a typed `value`. The shared work lies in
 * ProviderWatch.
 */
#pragma once

#include "features/updates/banner/desktop_update_notifier.h"
#include "features/updates/whats_new/release_cards.h"
#include "views/provider_watch.h"

namespace kv {

// Typed handles of the updates feature's providers for views (see ProviderWatch).

class DesktopUpdateWatch : public kv::ProviderWatch
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kv::DesktopUpdateNotifier *value READ value NOTIFY valueChanged)
public:
    explicit DesktopUpdateWatch(QObject *parent = nullptr) : ProviderWatch(desktopUpdateProvider, parent) {}
    // The type named here has to agree with what the provider passed to the constructor yields.
    DesktopUpdateNotifier *value() const { return valueAs<DesktopUpdateNotifier>(); }
};

class WhatsNewWatch : public kv::ProviderWatch
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kv::WhatsNewState *value READ value NOTIFY valueChanged)
public:
    explicit WhatsNewWatch(QObject *parent = nullptr) : ProviderWatch(whatsNewProvider, parent) {}
    WhatsNewState *value() const { return valueAs<WhatsNewState>(); }
};

} // namespace kv
