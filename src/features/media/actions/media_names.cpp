/*
 * Builds the file name an item is saved under and finds an unused path for it. outName cleans the
 * item's name with safeName, settles the extension separately and joins the two; freePathIn then
 * numbers a name until no such file exists. The time is passed in, so this code reads no clock.
 */
#include "features/media/actions/media_names.h"

#include "utils/safe_path.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

namespace kv::media_names {

namespace {

// The part from the last dot on; none when the only dot is the first character.
QString extensionOf(const QString &name)
{
    // "a.tar.gz" gives ".gz", ".profile" gives nothing.
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0)
        return {};
    return name.mid(dot);
}

} // namespace

QString safeName(const QString &text)
{
    QString out = text;
    for (QChar &c : out) {
        switch (c.unicode()) {
        case u'\\': case u'/': case u':': case u'*': case u'?': case u'"': case u'<': case u'>': case u'|':
            c = u'_';
            break;
        default:
            break;
        }
    }
    out = out.trimmed();
    // Leading dots would hide the file or climb out of its folder.
    while (out.startsWith(u'.'))
        out.remove(0, 1);
    // A text of only dots or blanks, such as "..", ends up empty here, and outName then falls back
    // to a "media_" name.
    if (out.isEmpty())
        return {};
    return safeBaseName(out, QString());
}

QString outName(const MediaWindowItem &item, qint64 nowMs)
{
    QString name = safeName(item.fileName);
    QString ext = extensionOf(name);
    const bool nameHasExt = !ext.isEmpty();
    // path() leaves out the query, so "/a.png?size=2" still gives ".png".
    if (!nameHasExt)
        ext = extensionOf(QFileInfo(QUrl(item.url).path()).fileName());
    // The size includes the dot: ".jpeg" has 5 characters and stays, ".backup" has 7 and is
    // replaced.
    if (ext.isEmpty() || ext.size() > 5) {
        const QString mime = item.mimeType.toLower();
        if (mime.contains(u"png"))
            ext = QStringLiteral(".png");
        else if (mime.contains(u"gif"))
            ext = QStringLiteral(".gif");
        else if (mime.contains(u"webp"))
            ext = QStringLiteral(".webp");
        else
            ext = item.isVideo() ? QStringLiteral(".mp4") : QStringLiteral(".jpg");
    }
    // The name's own extension is cut even when it was replaced above: "a.backup" of type
    // image/png becomes "a.png".
    if (nameHasExt)
        name.chop(extensionOf(name).size());
    // An extension taken from the URL has not been cleaned yet. The "x" in front keeps safeName
    // from stripping the leading dot, and mid(1) removes it again.
    ext = safeName(QStringLiteral("x") + ext).mid(1);
    if (!name.isEmpty() && name != u".")
        return name + ext;
    return QStringLiteral("media_") + QString::number(nowMs) + ext;
}

QString freePathIn(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    QString candidate = dir.filePath(name);
    if (!QFileInfo::exists(candidate))
        return candidate;
    const QString ext = extensionOf(name);
    // Cut once from the plain name, so numbers don't pile up: "a.png", "a (1).png", "a (2).png".
    const QString stem = name.left(name.size() - ext.size());
    for (int n = 1;; ++n) {
        candidate = dir.filePath(QStringLiteral("%1 (%2)%3").arg(stem).arg(n).arg(ext));
        if (!QFileInfo::exists(candidate))
            return candidate;
    }
}

} // namespace kv::media_names
