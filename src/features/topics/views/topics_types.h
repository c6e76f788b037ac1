/*
 * Makes the topics feature's C++ types known to QML through foreign wrappers, which hold no data
 * and no behaviour of their own.
 */
#pragma once

#include "features/topics/content/topic_item.h"
#include "features/topics/page/topic_comments_model.h"
#include "features/topics/page/topic_pending_model.h"

#include <QtQml/qqml.h>

namespace kv {

// The topics feature's objects as view types.

struct TopicItemForeign
{
    Q_GADGET
    QML_FOREIGN(kv::TopicItem)
    QML_VALUE_TYPE(topicItem)
};

// TopicKinds.QuoteShown, TopicKinds.Images, …
namespace TopicKindsForeign {
// A namespace cannot carry Q_GADGET, so Q_NAMESPACE gives this one its meta-object.
Q_NAMESPACE
QML_FOREIGN_NAMESPACE(kv::TopicKinds)
QML_NAMED_ELEMENT(TopicKinds)
} // namespace TopicKindsForeign

struct TopicPendingViewForeign
{
    Q_GADGET
    QML_FOREIGN(kv::TopicPendingView)
    QML_VALUE_TYPE(topicPendingView)
};

// QML can name this type but not create one; instances come from C++.
struct TopicCommentsModelForeign
{
    Q_GADGET
    QML_FOREIGN(kv::TopicCommentsModel)
    QML_NAMED_ELEMENT(TopicCommentsModel)
    QML_UNCREATABLE("Owned by the thread")
};

struct TopicPendingModelForeign
{
    Q_GADGET
    QML_FOREIGN(kv::TopicPendingModel)
    QML_NAMED_ELEMENT(TopicPendingModel)
    QML_UNCREATABLE("Owned by the thread")
};

} // namespace kv
