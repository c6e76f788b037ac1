/*
 * Turns task attachments into rows that a card view can draw without rules of its own.
 * setAttachments builds one row per attachment through AttachmentCardRow::of, keeps the list's
 * order and hands the rows to the base model's replaceAll. Choices such as who may remove a card
 * are made at that moment and stored, so a change of user shows only after setAttachments runs
 * again.
 */
#include "features/tasks/attachments/attachment_cards.h"

#include "features/tasks/attachments/attachment_services.h"
#include "utils/text/formatters.h"

namespace kv::tasks {

using namespace Qt::Literals::StringLiterals;

AttachmentCardRow AttachmentCardRow::of(const TaskAttachment &a, const QString &me)
{
    AttachmentCardRow r;
    const AttachmentKind kind = attachmentKind(a);
    r.id = a.id();
    r.fileName = a.fileName();
    r.kind = int(kind);
    r.subtitle = kind == AttachmentKind::Link ? u"Liên kết"_s : Formatters::fileSize(a.fileSize());
    r.url = a.url();
    // An image whose URL fails isFetchableUrl keeps an empty imageSource, yet its card still has
    // its url and stays tappable.
    if (kind == AttachmentKind::Image && isFetchableUrl(a.url()))
        r.imageSource = QUrl(a.url(), QUrl::StrictMode);
    // Without the isEmpty test, an empty user id would match an attachment whose userId is empty
    // and offer to remove it.
    r.canRemove = !me.isEmpty() && a.userId() == me;
    r.accented = kind == AttachmentKind::Link || kind == AttachmentKind::Html;
    r.tappable = !a.url().isEmpty();
    r.showDownload = kind != AttachmentKind::Link && !a.url().isEmpty();
    return r;
}

void AttachmentCardsModel::setAttachments(const QList<TaskAttachment> &list, const QString &me)
{
    QList<AttachmentCardRow> rows;
    rows.reserve(list.size());
    for (const TaskAttachment &a : list)
        rows.append(AttachmentCardRow::of(a, me));
    replaceAll(rows);
}

QVariant AttachmentCardsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const AttachmentCardRow &r = items().at(index.row());
    switch (role) {
    case IdRole: return r.id;
    case FileNameRole: return r.fileName;
    case SubtitleRole: return r.subtitle;
    case KindRole: return r.kind;
    case UrlRole: return r.url;
    case ImageSourceRole: return r.imageSource;
    case CanRemoveRole: return r.canRemove;
    case AccentedRole: return r.accented;
    case TappableRole: return r.tappable;
    case ShowDownloadRole: return r.showDownload;
    default: return {};
    }
}

QHash<int, QByteArray> AttachmentCardsModel::roleNames() const
{
    // View delegates bind to these strings, so renaming one breaks them without a compile error.
    return {{IdRole, "attachmentId"},   {FileNameRole, "fileName"},     {SubtitleRole, "subtitle"},
            {KindRole, "kind"},         {UrlRole, "url"},               {ImageSourceRole, "imageSource"},
            {CanRemoveRole, "canRemove"}, {AccentedRole, "accented"},   {TappableRole, "tappable"},
            {ShowDownloadRole, "showDownload"}};
}

} // namespace kv::tasks
