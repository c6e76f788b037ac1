#pragma once

#include "features/chat/providers/chat_drafts.h"
#include "services/media/pasted_image.h"

#include <QList>
#include <QString>
#include <QStringList>

class QMimeData;

namespace kv {

// What dropped or pasted local paths become: pending images, pending files, folders to zip and send,
// and one toast per refused file.
struct DropIntake
{
    QList<PastedImage> images;
    QList<ChatDraftFile> files;
    QStringList folders;
    QStringList toasts;
    // An item could not be read or measured: the whole drop is dropped, silently.
    bool failed = false;
};

// Picked files: the ones within the size limit and the toast for the others.
struct PickIntake
{
    QList<ChatDraftFile> accepted;
    QString toast;
    // The confirm dialog's title, MIME type and subtitle (empty for one file: the dialog shows its size).
    QString title;
    QString mime;
    QString subtitle;
    qint64 totalBytes = 0;
};

// Text put into the composer at a remembered selection: the new text and the caret after the insert.
struct TextInsert
{
    QString text;
    int caret = 0;
};

namespace attachments {

// Classifies dropped or pasted paths in order. Image files (by extension, up to the file limit) are
// read into memory and typed from their first bytes ("png" when none matches); larger images and every
// other file become files when within 100 MiB, else a "quá lớn" toast.
DropIntake classifyDrop(const QStringList &paths);
// Checks picked files against the size limit and builds the confirm dialog's texts.
PickIntake classifyPick(const QStringList &paths);
// Local files copied to a clipboard: "text/uri-list", else "x-special/gnome-copied-files".
QStringList copiedFiles(const QMimeData *data);
// `inserted` in place of [selStart, selEnd) of `text`; at the end when the selection is not valid.
TextInsert insertAtSelection(const QString &text, int selStart, int selEnd, const QString &inserted);
// The media picks split, in order, into videos and images.
void splitMedia(const QStringList &paths, QStringList *videos, QStringList *images);

} // namespace attachments
} // namespace kv
