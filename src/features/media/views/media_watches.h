#pragma once

#include "features/media/window/media_window_session.h"
#include "views/provider_watch.h"

namespace kv {

// The media window's session, for the views of that window.
class MediaWindowSessionWatch : public kv::ProviderWatch
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kv::MediaWindowSession *value READ value NOTIFY valueChanged)
public:
    explicit MediaWindowSessionWatch(QObject *parent = nullptr) : ProviderWatch(mediaWindowSessionProvider, parent) {}
    MediaWindowSession *value() const { return valueAs<MediaWindowSession>(); }
};

} // namespace kv
