/*
 * Serves each comment to the view as one whole TopicItem, with its id also available alone; bad
 * indexes and other roles give an empty QVariant.
 */
#include "features/topics/page/topic_comments_model.h"

namespace kv {

QVariant TopicCommentsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= items().size())
        return {};
    const TopicItem &item = items().at(index.row());
    switch (role) {
    case ItemRole: return QVariant::fromValue(item);
    case IdRole: return item.id;
    default: return {};
    }
}

QHash<int, QByteArray> TopicCommentsModel::roleNames() const
{
    return {{ItemRole, "item"}, {IdRole, "commentId"}};
}

} // namespace kv
