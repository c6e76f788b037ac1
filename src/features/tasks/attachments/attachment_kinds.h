#pragma once

#include "features/tasks/models/task_detail_records.h"
#include "utils/result.h"

#include <QList>
#include <QString>
#include <QStringView>

namespace kv::tasks {

// What a task attachment is, from its MIME type and its name (both in any letter case). A link is told
// by its MIME type alone, so a link to a host whose name ends like a picture or a video ("clip.mov")
// stays a link.
enum class AttachmentKind { Image, Video, Link, Html, File };

AttachmentKind attachmentKind(const QString &fileName, const QString &mimeType);
inline AttachmentKind attachmentKind(const TaskAttachment &a)
{
    return attachmentKind(a.fileName(), a.mimeType().value_or(QString()));
}
inline bool isMediaKind(AttachmentKind k) { return k == AttachmentKind::Image || k == AttachmentKind::Video; }

// The MIME type a file picked from the "Thêm" menu is uploaded with (".html" included: those count as
// "application/octet-stream"; the HTML item uploads as "text/html" whatever the name).
QString menuUploadMime(const QString &fileName);
// The MIME type a file dropped on the section is uploaded with, by the text after the name's last "."
// ("" without one): the shared upload table.
QString dropUploadMime(const QString &fileName);

// The stored form of a link typed into "Dán link": the URL (with "https://" put in front when the text
// starts with neither "http://" nor "https://") and its host as the name. "URL không hợp lệ" when the
// text does not parse or has no host.
struct LinkAttachment
{
    QString url;
    QString host;
};
Result<LinkAttachment> linkAttachment(const QString &typed);

// The last "/"-separated segment of a dropped or picked path.
QString baseNameOfPath(QStringView path);

// Where a tap on the card leads.
enum class OpenTarget {
    Nothing,      // no URL, or one this program does not open
    Media,        // the media window
    Browser,      // the attachment's own URL in the user's browser (links and "text/html" pages)
    InAppViewer,  // an HTML page stored under another type, which a browser would only download
    External,     // another file, handed to the desktop's opener
};
OpenTarget openTargetOf(const TaskAttachment &a);

// The media gallery a tap on a picture or video opens: every picture and video of the list in order
// (this attachment alone when there are none) and this one's place in it, matched by id (0 when absent).
struct Gallery
{
    QList<TaskAttachment> items;
    int index = 0;
};
Gallery galleryFor(const QList<TaskAttachment> &all, const TaskAttachment &tapped);

} // namespace kv::tasks
