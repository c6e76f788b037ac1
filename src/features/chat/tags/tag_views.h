/*
 * Makes the tag list, the tag actions and single tags usable from QML. The two watch classes bind
 * a provider to a typed value property, and the foreign structs register the C++ types behind
 * those properties, so the types' own headers need no QML macros. A view makes a watch and reads
 * its value; the notifier and the actions can't be created from QML.
 */
#pragma once

#include "features/chat/tags/chat_tag.h"
#include "features/chat/tags/chat_tag_actions.h"
#include "features/chat/tags/chat_tags_notifier.h"
#include "views/provider_watch.h"

#include <QtQml/qqml.h>

namespace kv {

// The chat tags' provider objects for views: their typed watches and view types.

class ChatTagsWatch : public kv::ProviderWatch
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kv::ChatTagsNotifier *value READ value NOTIFY valueChanged)
public:
    explicit ChatTagsWatch(QObject *parent = nullptr) : ProviderWatch(chatTagsProvider, parent) {}
    ChatTagsNotifier *value() const { return valueAs<ChatTagsNotifier>(); }
};

class ChatTagActionsWatch : public kv::ProviderWatch
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(kv::ChatTagActions *value READ value NOTIFY valueChanged)
public:
    explicit ChatTagActionsWatch(QObject *parent = nullptr) : ProviderWatch(chatTagActionsProvider, parent) {}
    ChatTagActions *value() const { return valueAs<ChatTagActions>(); }
};

struct ChatTagsNotifierForeign
{
    Q_GADGET
    QML_FOREIGN(kv::ChatTagsNotifier)
    QML_NAMED_ELEMENT(ChatTagsNotifier)
    QML_UNCREATABLE("Provided by its provider")
};

struct ChatTagActionsForeign
{
    Q_GADGET
    QML_FOREIGN(kv::ChatTagActions)
    QML_NAMED_ELEMENT(ChatTagActions)
    QML_UNCREATABLE("Provided by its provider")
};

// One tag as a view value (`chatTag`).
struct ChatTagForeign
{
    // Registered as a value type, so QML handles a tag as a value and not as an object with an
    // identity.
    Q_GADGET
    QML_FOREIGN(kv::ChatTag)
    QML_VALUE_TYPE(chatTag)
};

} // namespace kv
