/*
 * Keeps the composer's thumbnail rows and, beside them, one process-wide table of image bytes
 * keyed by attachment id. setList() updates both, and bytesOf() reads the table from another
 * thread, so access to it goes through registryLock.
 */
#include "features/topics/page/topic_pending_model.h"

#include <QHash>
#include <QMutex>

namespace kv {

using namespace Qt::Literals::StringLiterals;

namespace {
// Image bytes of the attachments the strips show, for the image provider's thread.
QMutex registryLock;
// Callers must hold registryLock while they use the returned reference.
QHash<QString, QByteArray> &registry()
{
    static QHash<QString, QByteArray> r;
    return r;
}
} // namespace

TopicPendingView TopicPendingView::of(const topics::PendingAttachment &a)
{
    TopicPendingView v;
    v.key = QString::number(a.id);
    v.name = a.name;
    v.isImage = a.isImage();
    if (a.folderFileCount)
        v.icon = u"folder"_s;
    else if (a.mimeType.startsWith(u"video/"_s))
        v.icon = u"play-circle"_s;
    else if (a.mimeType.startsWith(u"audio/"_s))
        v.icon = u"music-note"_s;
    else
        v.icon = u"file-outline"_s;
    return v;
}

void TopicPendingModel::setList(const QList<topics::PendingAttachment> &list)
{
    QList<TopicPendingView> views;
    {
        // Old keys leave before new ones enter, under one lock: going from 1, 2 to 2, 3 in the
        // other order would lose the bytes of 2.
        QMutexLocker lock(&registryLock);
        for (const TopicPendingView &old : items())
            registry().remove(old.key);
        for (const topics::PendingAttachment &a : list) {
            views.append(TopicPendingView::of(a));
            if (a.isImage())
                registry().insert(views.last().key, a.bytes);
        }
    }
    // The rows change last, so a thumbnail that appears now finds its bytes already registered.
    replaceAll(views);
}

QVariant TopicPendingModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= items().size() || role != AttachmentRole)
        return {};
    return QVariant::fromValue(items().at(index.row()));
}

QByteArray TopicPendingModel::bytesOf(const QString &key)
{
    QMutexLocker lock(&registryLock);
    return registry().value(key);
}

} // namespace kv
