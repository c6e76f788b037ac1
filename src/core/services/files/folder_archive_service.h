#pragma once

#include "utils/result.h"

#include <QObject>
#include <QString>

#include <QCoro/QCoroTask>

#include <functional>

namespace kv {

// What a folder holds: its regular files and their total size in bytes.
struct FolderScan
{
    qint64 fileCount = 0;
    qint64 totalBytes = 0;
};

// Measures, zips and unpacks folders sent into chats. Zipping and unpacking run in worker threads;
// progress comes back to the calling thread. Symbolic links are neither followed when zipping nor
// created when unpacking; entries that would land outside the target folder are skipped, and the
// bytes an unpack may write are capped (absolutely and relative to the archive's size).
class FolderArchiveService : public QObject
{
    Q_OBJECT
public:
    using ProgressFn = std::function<void(double fraction)>;

    // An unpack also stops once it has written more than the larger of these two: a small archive
    // that expands a thousandfold is a bomb, not a folder someone sent.
    static constexpr qint64 kExpansionFloorBytes = qint64(64) * 1024 * 1024;
    static constexpr qint64 kMaxExpansionRatio = 200;

    struct Options
    {
        QString tempDir; // empty: the platform's temporary directory
        // Unpacking stops with an error once the entries' contents would pass this many bytes (by
        // default the largest folder the program sends).
        qint64 maxExtractBytes = qint64(2) * 1024 * 1024 * 1024;
    };

    static FolderArchiveService &instance();
    explicit FolderArchiveService(QObject *parent = nullptr);
    explicit FolderArchiveService(Options options, QObject *parent = nullptr);

    // Counts the regular files below `folder` (links are not followed) and adds up their sizes.
    QCoro::Task<Result<FolderScan>> scan(QString folder);

    // Zips `folder` into temp/folder_zip/<microseconds>/<folder name>.zip and returns that path.
    QCoro::Task<Result<QString>> zipFolder(QString folder, ProgressFn onProgress = {});
    // Zips `folder` into `archivePath` (which must not lie inside it) and returns `archivePath`.
    // `onProgress` gets fractions from 0 to 1, about fifty of them, the last being 1.
    QCoro::Task<Result<QString>> zipFolderTo(QString folder, QString archivePath, ProgressFn onProgress = {});

    // Unpacks `archivePath` into a new folder under `parentDir` named after `folderName` (sanitised;
    // "name (1)", "name (2)", ... when taken) and returns that folder. On failure the new folder is
    // removed again.
    QCoro::Task<Result<QString>> extractZip(QString parentDir, QString folderName, QString archivePath);

    // Removes the job folder that holds a temporary archive made by zipFolder. Does nothing for any
    // other path, and never fails.
    void deleteTemp(const QString &archivePath);

    // temp/folder_zip
    QString jobsRoot() const;

private:
    Options m_options;
};

} // namespace kv
