/*
 * Decides the names and paths file cards use on disk, and copies files there. plainName() reduces
 * a message's file name to one component, and folderName(), uniqueDest() and findSavedCopy() build
 * on it, so saving and looking up agree on the name. childPathInside() joins that name to a folder
 * and may yield nothing, which its callers handle.
 */
#include "features/chat/file_bubbles/file_card_rules.h"

#include "services/files/file_download_service.h"
#include "utils/safe_path.h"
#include "utils/text/formatters.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace kv::file_cards {

namespace {

// "report.pdf" → {"report", ".pdf"}; a name without a dot (or only a leading one) has no extension.
std::pair<QString, QString> splitExtension(const QString &name)
{
    const qsizetype dot = name.lastIndexOf(u'.');
    // The index is -1 without a dot and 0 for ".profile". "a.tar.gz" splits at its last dot into
    // "a.tar" and ".gz".
    if (dot <= 0)
        return {name, QString()};
    return {name.left(dot), name.mid(dot)};
}

} // namespace

QString plainName(const QString &fileName)
{
    QString last = fileName;
    // Both separators count on every platform, so "docs\a.pdf" gives "a.pdf" on Linux too.
    const qsizetype cut = std::max(last.lastIndexOf(u'/'), last.lastIndexOf(u'\\'));
    if (cut >= 0)
        last = last.mid(cut + 1);
    return safeBaseName(last);
}

QString folderName(const QString &fileName)
{
    return safeBaseName(splitExtension(plainName(fileName)).first, QStringLiteral("folder"));
}

QString uniqueDest(const QString &folder, const QString &fileName)
{
    const QString name = plainName(fileName);
    const QString first = childPathInside(folder, name).value_or(QDir(folder).filePath(QStringLiteral("file")));
    if (!QFileInfo::exists(first))
        return first;
    const auto [base, ext] = splitExtension(name);
    // With "report.pdf" and "report (1).pdf" present, n = 2 gives "report (2).pdf". A path that
    // childPathInside() refuses is passed over like a taken one.
    for (int n = 1;; ++n) {
        const QString name = base + QStringLiteral(" (") + QString::number(n) + QLatin1Char(')') + ext;
        const QString candidate = childPathInside(folder, name).value_or(QString());
        if (!candidate.isEmpty() && !QFileInfo::exists(candidate))
            return candidate;
    }
}

QString detailText(const FileMetadata &file)
{
    const QString size = Formatters::fileSize(file.fileSize());
    // Tests whether a count is present, not its value, so a folder of 0 files still shows its
    // count.
    if (file.isFolder() && file.folderFileCount())
        return QStringLiteral("Thư mục · ") + QString::number(*file.folderFileCount()) + QStringLiteral(" tệp · ") + size;
    return size;
}

std::optional<QString> findSavedCopy(FileDownloadService &files, const FileMetadata &file, const QString &downloadsDir)
{
    if (std::optional<QString> known = files.resolveLocalPath(file.url(), file.fileName()))
        return known;
    if (downloadsDir.isEmpty())
        return std::nullopt;
    const std::optional<QString> candidate = childPathInside(downloadsDir, plainName(file.fileName()));
    if (!candidate)
        return std::nullopt;
    const QFileInfo info(*candidate);
    // Another file may bear the same name, so the size has to match as well.
    if (info.isFile() && info.size() == file.fileSize())
        return candidate;
    return std::nullopt;
}

Result<void> copyFile(const QString &source, const QString &dest)
{
    QFile in(source);
    if (!in.open(QIODevice::ReadOnly))
        return Error::other(QStringLiteral("Không đọc được tệp đã tải"));
    QSaveFile out(dest);
    if (!out.open(QIODevice::WriteOnly))
        return Error::other(QStringLiteral("Không ghi được tệp"));
    while (!in.atEnd()) {
        const QByteArray chunk = in.read(1 << 16);
        // An empty chunk alone does not mean failure; error() tells a failed read from the end of
        // the file.
        if (chunk.isEmpty() && in.error() != QFileDevice::NoError) {
            out.cancelWriting();
            return Error::other(QStringLiteral("Không đọc được tệp đã tải"));
        }
        if (out.write(chunk) != chunk.size()) {
            out.cancelWriting();
            return Error::other(QStringLiteral("Không ghi được tệp"));
        }
    }
    if (!out.commit())
        return Error::other(QStringLiteral("Không ghi được tệp"));
    return {};
}

} // namespace kv::file_cards
