#include "utils/safe_path.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>

namespace kv {

namespace {

constexpr qsizetype kMaxNameBytes = 255;
constexpr qsizetype kMaxExtensionChars = 16;

bool isForbidden(QChar c)
{
    return c == u'/' || c == u'\\' || c.unicode() == 0 || c.category() == QChar::Other_Control;
}

// The length of a name as the file system gets it: QFile::encodeName, which writes a lone surrogate
// as three bytes, not as the one byte of toUtf8().
qsizetype nameBytes(QStringView name)
{
    return QFile::encodeName(name.toString()).size();
}

// Cuts `text` to at most `maxBytes` bytes as the file system gets them, without splitting a
// surrogate pair.
QString cutToNameBytes(const QString &text, qsizetype maxBytes)
{
    qsizetype bytes = 0;
    qsizetype i = 0;
    while (i < text.size()) {
        const bool pair = text.at(i).isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate();
        const qsizetype units = pair ? 2 : 1;
        const qsizetype add = nameBytes(QStringView(text).mid(i, units));
        if (bytes + add > maxBytes)
            break;
        bytes += add;
        i += units;
    }
    return text.left(i);
}

QString absoluteClean(const QString &path)
{
    return QDir::cleanPath(QDir::isAbsolutePath(path) ? path : QDir::current().absoluteFilePath(path));
}

} // namespace

QString safeBaseName(QStringView name, const QString &fallback)
{
    QString out;
    out.reserve(name.size());
    for (QChar c : name)
        out.append(isForbidden(c) ? QChar(u'_') : c);

    if (nameBytes(out) > kMaxNameBytes) {
        const qsizetype dot = out.lastIndexOf(u'.');
        const QString ext = (dot > 0 && out.size() - dot <= kMaxExtensionChars) ? out.mid(dot) : QString();
        const qsizetype extBytes = nameBytes(ext);
        out = cutToNameBytes(out.left(out.size() - ext.size()), kMaxNameBytes - extBytes) + ext;
    }

    if (out.isEmpty() || out == u"." || out == u"..")
        return fallback;
    return out;
}

bool isPathInside(const QString &folder, const QString &path)
{
    if (folder.isEmpty() || path.isEmpty())
        return false;
    const QString base = absoluteClean(folder);
    const QString target = absoluteClean(path);
    const QString prefix = base.endsWith(u'/') ? base : base + u'/';
    return target.size() > prefix.size() && target.startsWith(prefix);
}

std::optional<QString> childPathInside(const QString &folder, QStringView name)
{
    const QString path = QDir::cleanPath(folder + u'/' + safeBaseName(name));
    if (!isPathInside(folder, path))
        return std::nullopt;
    return path;
}

std::optional<QString> relativePathInside(const QString &folder, QStringView relative)
{
    QString text = relative.toString();
    text.replace(u'\\', u'/');
    if (text.startsWith(u'/'))
        return std::nullopt;

    QStringList segments;
    for (const QString &part : text.split(u'/')) {
        if (part.isEmpty() || part == u".")
            continue;
        if (part == u"..") {
            if (segments.isEmpty())
                return std::nullopt; // climbs out of the folder
            segments.removeLast();
            continue;
        }
        segments.append(safeBaseName(part));
    }
    if (segments.isEmpty())
        return std::nullopt;

    const QString path = QDir::cleanPath(folder + u'/' + segments.join(u'/'));
    if (!isPathInside(folder, path))
        return std::nullopt;
    return path;
}

bool ensureOwnedPrivateDirectory(const QString &path, QString *error)
{
    const QString parent = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(parent)) {
        *error = QStringLiteral("không tạo được thư mục ") + parent;
        return false;
    }
    const QByteArray native = QFile::encodeName(path);
    if (::mkdir(native.constData(), 0700) != 0 && errno != EEXIST) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    struct stat st {};
    if (::lstat(native.constData(), &st) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    if (!S_ISDIR(st.st_mode) || st.st_uid != ::getuid()) {
        *error = QStringLiteral("thư mục không thuộc về người dùng hiện tại: ") + path;
        return false;
    }
    if ((st.st_mode & 0777) != 0700 && ::chmod(native.constData(), 0700) != 0) {
        *error = QString::fromLocal8Bit(std::strerror(errno));
        return false;
    }
    return true;
}

} // namespace kv
