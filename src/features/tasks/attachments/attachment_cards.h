#pragma once

#include "features/tasks/attachments/attachment_kinds.h"
#include "features/tasks/models/task_detail_records.h"
#include "utils/keyed_list_model.h"

#include <QList>
#include <QString>
#include <QUrl>

namespace kv::tasks {

// One card of the attachments section as the view draws it.
struct AttachmentCardRow
{
    QString id;
    QString fileName;
    QString subtitle;  // "Liên kết" for a link, else the size
    int kind = 0;      // AttachmentKind
    QString url;
    QUrl imageSource;  // the picture of an image card, when its URL is one the program fetches
    bool canRemove = false;
    bool accented = false;  // links and HTML pages
    bool tappable = false;  // has a URL
    bool showDownload = false;

    static AttachmentCardRow of(const TaskAttachment &a, const QString &me);
    bool operator==(const AttachmentCardRow &) const = default;
};

// The cards in the list's order (oldest first). Reloads announce inserts, moves and removals.
class AttachmentCardsModel : public KeyedListModel<AttachmentCardRow>
{
    Q_OBJECT
public:
    enum Role {
        IdRole = Qt::UserRole + 1,
        FileNameRole,
        SubtitleRole,
        KindRole,
        UrlRole,
        ImageSourceRole,
        CanRemoveRole,
        AccentedRole,
        TappableRole,
        ShowDownloadRole,
    };

    using KeyedListModel::KeyedListModel;

    void setAttachments(const QList<TaskAttachment> &list, const QString &me);
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

protected:
    QString keyOf(const AttachmentCardRow &row) const override { return row.id; }
};

} // namespace kv::tasks
