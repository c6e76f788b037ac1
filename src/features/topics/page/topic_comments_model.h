#pragma once

#include "features/topics/content/topic_item.h"
#include "utils/keyed_list_model.h"

namespace kv {

// The comments of the open thread, oldest first, one TopicItem per row ("item"); changed row by row.
class TopicCommentsModel : public kv::KeyedListModel<TopicItem>
{
    Q_OBJECT
public:
    enum Roles { ItemRole = Qt::UserRole + 1, IdRole };

    using KeyedListModel::KeyedListModel;

    void setItems(const QList<TopicItem> &items) { replaceAll(items); }
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

protected:
    QString keyOf(const TopicItem &item) const override { return item.id; }
};

} // namespace kv
