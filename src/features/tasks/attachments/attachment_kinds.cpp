/*
 * Decides what an attachment is and what follows from that: the type it is uploaded with, where a
 * tap leads and which items share a gallery. attachmentKind is the base, and both openTargetOf and
 * galleryFor ask it, so a change to its order or endings alters taps and galleries together.
 * Nothing is kept between calls except two constant tables that menuUploadMime builds on first
 * use.
 */
#include "features/tasks/attachments/attachment_kinds.h"

#include "utils/file_type.h"
#include "utils/mime_types.h"

#include <QHash>
#include <QSet>
#include <QUrl>

namespace kv::tasks {

using namespace Qt::Literals::StringLiterals;

namespace {

// The comparison is case-sensitive, so the caller must pass a lower-case name, as attachmentKind
// does.
bool endsWithAny(const QString &lower, std::initializer_list<QStringView> endings)
{
    for (QStringView e : endings) {
        if (lower.endsWith(e))
            return true;
    }
    return false;
}

} // namespace

AttachmentKind attachmentKind(const QString &fileName, const QString &mimeType)
{
    const QString mime = mimeType.toLower();
    const QString name = fileName.toLower();
    // The first match wins, so the order of the tests matters: a file named "page.html" with the
    // type "image/png" is an Image, not Html.
    if (mime == u"text/uri-list")
        return AttachmentKind::Link;
    if (mime.startsWith(u"image/")
        || endsWithAny(name, {u".jpg", u".jpeg", u".jfif", u".jpe", u".png", u".gif", u".webp", u".bmp", u".wbmp"}))
        return AttachmentKind::Image;
    if (isVideoFile(name, mime))
        return AttachmentKind::Video;
    if (mime == u"text/html" || endsWithAny(name, {u".html", u".htm"}))
        return AttachmentKind::Html;
    return AttachmentKind::File;
}

QString menuUploadMime(const QString &fileName)
{
    // Where the menu's table differs from the shared upload table.
    static const QHash<QString, QString> own = {
        {u"svg"_s, u"image/svg+xml"_s},
        {u"ogg"_s, u"audio/ogg"_s},
        {u"json"_s, u"application/json"_s},
        {u"txt"_s, u"text/plain; charset=utf-8"_s},
        {u"csv"_s, u"text/csv; charset=utf-8"_s},
    };
    static const QSet<QString> unknown = {u"heic"_s, u"heif"_s, u"aac"_s, u"m4a"_s};
    const QString ext = fileExtension(fileName);
    // The tables are asked in a fixed order. The extension "heic" stops here whatever the shared
    // table says, "txt" takes its entry with the charset from `own`, and an extension in neither
    // falls through to the shared table.
    if (ext.isEmpty() || unknown.contains(ext))
        return u"application/octet-stream"_s;
    if (const auto it = own.constFind(ext); it != own.constEnd())
        return *it;
    return mimeFromExtension(ext);
}

QString dropUploadMime(const QString &fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    // "a.tar.gz" is looked up as "gz", and a name ending in "." as empty text, the same as a name
    // without a dot.
    return mimeFromExtension(dot < 0 ? QStringView() : QStringView(fileName).sliced(dot + 1));
}

Result<LinkAttachment> linkAttachment(const QString &typed)
{
    QString text = typed.trimmed();
    // The text "host/a" typed with spaces around it is trimmed, gets the prefix and yields the
    // name "host". The prefix has to come before parsing, since without a scheme "host" would be
    // read as part of the path.
    if (!text.startsWith(u"http://") && !text.startsWith(u"https://"))
        text.prepend(u"https://"_s);
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return Error::other(u"URL không hợp lệ"_s);
    return LinkAttachment{text, url.host()};
}

QString baseNameOfPath(QStringView path)
{
    const qsizetype slash = path.lastIndexOf(u'/');
    return (slash < 0 ? path : path.sliced(slash + 1)).toString();
}

OpenTarget openTargetOf(const TaskAttachment &a)
{
    if (a.url().isEmpty())
        return OpenTarget::Nothing;
    switch (attachmentKind(a)) {
    case AttachmentKind::Image:
    case AttachmentKind::Video:
        return OpenTarget::Media;
    case AttachmentKind::Link:
        return OpenTarget::Browser;
    case AttachmentKind::Html:
        // A page named "a.html" with the type "application/octet-stream", or with no type, is Html
        // by its name alone and so goes to the in-app viewer.
        return a.mimeType().value_or(QString()).compare(u"text/html", Qt::CaseInsensitive) == 0
                   ? OpenTarget::Browser
                   : OpenTarget::InAppViewer;
    case AttachmentKind::File:
        break;
    }
    return OpenTarget::External;
}

Gallery galleryFor(const QList<TaskAttachment> &all, const TaskAttachment &tapped)
{
    Gallery g;
    for (const TaskAttachment &a : all) {
        if (isMediaKind(attachmentKind(a)))
            g.items.append(a);
    }
    if (g.items.isEmpty())
        g.items.append(tapped);
    // The index counts within the filtered items, not within `all`: for picture A, file B and
    // video C, a tap on C gives the items A and C and the index 1.
    for (qsizetype i = 0; i < g.items.size(); ++i) {
        if (g.items.at(i).id() == tapped.id()) {
            g.index = int(i);
            break;
        }
    }
    return g;
}

} // namespace kv::tasks
