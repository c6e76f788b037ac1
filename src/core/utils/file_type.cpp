#include "utils/file_type.h"

#include <QStringList>

namespace kv {

QString fileExtension(QStringView fileName)
{
    const qsizetype dot = fileName.lastIndexOf(u'.');
    if (dot < 0 || dot == fileName.size() - 1)
        return {};
    return fileName.sliced(dot + 1).toString().toLower();
}

bool isVideoFile(QStringView fileName, QStringView mimeType)
{
    if (mimeType.startsWith(u"video/", Qt::CaseInsensitive))
        return true;
    static const QStringList extensions{
        QStringLiteral("mp4"), QStringLiteral("webm"), QStringLiteral("mov"), QStringLiteral("mkv"),
        QStringLiteral("m4v"), QStringLiteral("avi"),  QStringLiteral("3gp"), QStringLiteral("wmv"),
        QStringLiteral("asf"), QStringLiteral("flv"),  QStringLiteral("mpg"), QStringLiteral("mpeg"),
        QStringLiteral("ts"),  QStringLiteral("mts"),  QStringLiteral("m2ts"), QStringLiteral("ogv"),
    };
    return extensions.contains(fileExtension(fileName));
}

} // namespace kv
