#pragma once

#include "features/topics/attachments/topic_attachments.h"
#include "utils/keyed_list_model.h"

#include <QMetaType>

namespace kv {

// One thumbnail of the composer's strip.
class TopicPendingView
{
    Q_GADGET
    Q_PROPERTY(QString key MEMBER key CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(bool isImage MEMBER isImage CONSTANT)
    Q_PROPERTY(QString icon MEMBER icon CONSTANT)

public:
    QString key; // the attachment's id as text
    QString name;
    bool isImage = false;
    QString icon; // of a file that is not an image: film, note, folder or document
    bool operator==(const TopicPendingView &) const = default;

    static TopicPendingView of(const topics::PendingAttachment &a);
};

// The files waiting in the composer, in the order they were added ("attachment" per row).
class TopicPendingModel : public kv::KeyedListModel<TopicPendingView>
{
    Q_OBJECT
public:
    enum Roles { AttachmentRole = Qt::UserRole + 1 };
    using KeyedListModel::KeyedListModel;

    void setList(const QList<topics::PendingAttachment> &list);
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override { return {{AttachmentRole, "attachment"}}; }

    // The bytes of an attachment shown by any strip, for the thumbnails' image provider.
    static QByteArray bytesOf(const QString &key);

protected:
    QString keyOf(const TopicPendingView &item) const override { return item.key; }
};

} // namespace kv

Q_DECLARE_METATYPE(kv::TopicPendingView)
