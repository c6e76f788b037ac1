/*
 * Sorts what a drop, a paste or a file picker delivers into images, files, folders and messages
 * for the composer. No state is kept between calls, so the functions can run in any order. Size
 * limit, MIME lookup and refusal texts come from the attachment rules. A type is judged by the
 * file name; only images from classifyDrop are opened and typed by their bytes.
 */
#include "features/chat/attachments/attachment_intake.h"

#include "features/chat/attachments/attachment_rules.h"
#include "utils/file_type.h"
#include "utils/text/formatters.h"

#include <QFile>
#include <QFileInfo>
#include <QMimeData>
#include <QUrl>

namespace kv::attachments {

using namespace Qt::Literals::StringLiterals;

namespace {
// Empty for a path that ends in a slash.
QString lastSegment(const QString &path)
{
    return path.section(u'/', -1);
}
} // namespace

// A missing path or an image that cannot be opened sets `failed` and returns at once. Items sorted
// earlier stay in the lists, so test `failed` before using them.
DropIntake classifyDrop(const QStringList &paths)
{
    DropIntake out;
    for (const QString &path : paths) {
        const QFileInfo info(path);
        // Comes before the type check, so a folder named "a.png" is not opened as an image.
        if (info.isDir()) {
            out.folders.append(path);
            continue;
        }
        if (!info.exists()) {
            out.failed = true;
            return out;
        }
        const QString name = lastSegment(path);
        const QString mime = mimeOfName(name);
        const qint64 size = info.size();
        if (mime.startsWith(u"image/") && size <= kMaxFileBytes) {
            QFile file(path);
            if (!file.open(QIODevice::ReadOnly)) {
                out.failed = true;
                return out;
            }
            // The cap bounds the memory used should the file grow after size() was taken.
            const QByteArray bytes = file.read(kMaxFileBytes + 1);
            // A zero-byte image adds nothing to any list, not even a toast.
            if (bytes.isEmpty())
                continue;
            const ImageType type = imageTypeFromBytes(bytes);
            out.images.append(PastedImage{bytes, type.ext, type.mime});
            continue;
        }
        if (size > kMaxFileBytes) {
            out.toasts.append(tooLargeText(name));
            continue;
        }
        out.files.append(ChatDraftFile{path, name, size, mime});
    }
    return out;
}

PickIntake classifyPick(const QStringList &paths)
{
    PickIntake out;
    QStringList refused;
    QStringList names;
    for (const QString &path : paths) {
        if (path.isEmpty())
            continue;
        const QFileInfo info(path);
        const QString name = info.fileName();
        if (info.size() > kMaxFileBytes) {
            refused.append(name);
            continue;
        }
        out.accepted.append(ChatDraftFile{path, name, info.size(), mimeOfName(name)});
        names.append(name);
        // Counts accepted files only, so the subtitle's size leaves out the refused ones.
        out.totalBytes += info.size();
    }
    out.toast = refusedFilesText(refused);
    if (out.accepted.size() == 1) {
        out.title = names.first();
        out.mime = out.accepted.first().mime;
    } else if (!out.accepted.isEmpty()) {
        out.title = names.join(u", "_s);
        out.mime = u"application/octet-stream"_s;
        out.subtitle = u"%1 tệp · %2"_s.arg(out.accepted.size()).arg(Formatters::fileSize(out.totalBytes));
    }
    return out;
}

QStringList copiedFiles(const QMimeData *data)
{
    QStringList paths = clipboardFilePaths(data);
    if (!paths.isEmpty() || !data)
        return paths;
    const QString gnome = QString::fromUtf8(data->data(u"x-special/gnome-copied-files"_s));
    // This format opens with a line such as "copy" or "cut". As a URL it has no file scheme, so
    // isLocalFile() drops it.
    for (const QString &line : gnome.split(u'\n', Qt::SkipEmptyParts)) {
        const QUrl url(line.trimmed());
        if (url.isLocalFile())
            paths.append(url.toLocalFile());
    }
    return paths;
}

// The ends may come in either order: "abcd" with 3, 1 and "X" gives "aXd" and caret 2. A negative
// end or one past the text appends instead.
TextInsert insertAtSelection(const QString &text, int selStart, int selEnd, const QString &inserted)
{
    int start = std::min(selStart, selEnd);
    int end = std::max(selStart, selEnd);
    if (start < 0 || end > text.size()) {
        start = int(text.size());
        end = start;
    }
    TextInsert out;
    out.text = text.left(start) + inserted + text.mid(end);
    out.caret = start + int(inserted.size());
    return out;
}

// Appends without clearing, and both lists must be non-null. Whatever is not a video by name
// counts as an image.
void splitMedia(const QStringList &paths, QStringList *videos, QStringList *images)
{
    for (const QString &path : paths) {
        if (isVideoFile(lastSegment(path)))
            videos->append(path);
        else
            images->append(path);
    }
}

} // namespace kv::attachments
