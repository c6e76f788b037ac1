/*
 * Gives QML a typed `value` for each of five providers. Each class hands its provider to the
 * ProviderWatch base, which does the watching, and reads the held object through valueAs; the
 * inherited valueChanged tells bindings to read again. The type named in valueAs, the getter and
 * the Q_PROPERTY has to stay in step with what the provider holds.
 */
#pragma once

#include "app/shell_state.h"
#include "providers/theme_settings.h"
#include "router/router_provider.h"
#include "router/app_router.h"
#include "views/provider_watch.h"

namespace kv {

// Typed handles of the frame's providers for views (see ProviderWatch).

class ShellStateWatch : public kv::ProviderWatch
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kv::ShellState *value READ value NOTIFY valueChanged)
public:
    // The provider is fixed here, so QML can create the watch without naming one.
    explicit ShellStateWatch(QObject *parent = nullptr) : ProviderWatch(shellStateProvider, parent) {}
    // Looked up at each read and not stored in this class, so a binding learns of a replaced
    // object only through valueChanged.
    ShellState *value() const { return valueAs<ShellState>(); }
};

class SidebarExpandWatch : public kv::ProviderWatch
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kv::ExpandSignalNotifier *value READ value NOTIFY valueChanged)
public:
    explicit SidebarExpandWatch(QObject *parent = nullptr) : ProviderWatch(mainSidebarExpandSignalProvider, parent) {}
    ExpandSignalNotifier *value() const { return valueAs<ExpandSignalNotifier>(); }
};

class RouterWatch : public kv::ProviderWatch
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kv::AppRouter *value READ value NOTIFY valueChanged)
public:
    explicit RouterWatch(QObject *parent = nullptr) : ProviderWatch(routerProvider, parent) {}
    AppRouter *value() const { return valueAs<AppRouter>(); }
};

class ThemeModeWatch : public kv::ProviderWatch
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kv::ThemeModeController *value READ value NOTIFY valueChanged)
public:
    explicit ThemeModeWatch(QObject *parent = nullptr) : ProviderWatch(themeModeProvider, parent) {}
    ThemeModeController *value() const { return valueAs<ThemeModeController>(); }
};

class TextScaleWatch : public kv::ProviderWatch
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kv::TextScaleController *value READ value NOTIFY valueChanged)
public:
    explicit TextScaleWatch(QObject *parent = nullptr) : ProviderWatch(textScaleProvider, parent) {}
    TextScaleController *value() const { return valueAs<TextScaleController>(); }
};

} // namespace kv
