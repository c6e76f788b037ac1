#include "services/files/folder_archive_service.h"

#include "services/files/archive_deflater.h"
#include "utils/clock.h"
#include "utils/safe_path.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QScopeGuard>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>

#include <zip.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace kv {

namespace {

constexpr double kProgressStep = 0.02;
constexpr qint64 kReadChunk = 64 * 1024;
// libzip's own default is level 9: much slower for a few per cent.
constexpr int kDeflateLevel = 6;

QString systemError(int err)
{
    return QString::fromLocal8Bit(std::strerror(err));
}

// ---- listing ----

struct Entry
{
    QString relative;  // "/"-separated, below the listed folder
    QByteArray native; // absolute path as the file system spells it
    struct stat st;
};

// Lists `dir` recursively, in name order, folders before their contents, without following links.
// Fails when a folder cannot be read.
bool listFolder(const QByteArray &dir, const QString &prefix, std::vector<Entry> &out, QString *error)
{
    DIR *d = ::opendir(dir.constData());
    if (!d) {
        *error = QStringLiteral("Không đọc được thư mục ") + (prefix.isEmpty() ? QStringLiteral(".") : prefix) + u": "
                 + systemError(errno);
        return false;
    }
    std::vector<QByteArray> names;
    errno = 0;
    while (const dirent *e = ::readdir(d)) {
        if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
            names.emplace_back(e->d_name);
        errno = 0;
    }
    const int readErr = errno;
    ::closedir(d);
    if (readErr != 0) {
        *error = QStringLiteral("Không đọc được thư mục ") + prefix + u": " + systemError(readErr);
        return false;
    }
    std::sort(names.begin(), names.end());

    for (const QByteArray &name : names) {
        Entry entry;
        entry.native = dir + '/' + name;
        const QString decoded = QFile::decodeName(name);
        entry.relative = prefix.isEmpty() ? decoded : prefix + u'/' + decoded;
        if (::lstat(entry.native.constData(), &entry.st) != 0)
            continue; // vanished or unreadable: nothing to count or pack
        out.push_back(entry);
        if (S_ISDIR(entry.st.st_mode) && !listFolder(entry.native, entry.relative, out, error))
            return false;
    }
    return true;
}

Result<std::vector<Entry>> listRoot(const QString &folder)
{
    struct stat st {};
    const QByteArray native = QFile::encodeName(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
    if (::stat(native.constData(), &st) != 0 || !S_ISDIR(st.st_mode))
        return Error::other(QStringLiteral("Không tìm thấy thư mục ") + folder);
    std::vector<Entry> entries;
    QString error;
    if (!listFolder(native, {}, entries, &error))
        return Error::other(error);
    return entries;
}

Result<FolderScan> scanWorker(const QString &folder)
{
    const Result<std::vector<Entry>> listed = listRoot(folder);
    if (!listed.ok())
        return listed.error();
    FolderScan scan;
    for (const Entry &e : listed.value()) {
        if (S_ISREG(e.st.st_mode)) {
            ++scan.fileCount;
            scan.totalBytes += qint64(e.st.st_size);
        }
    }
    return scan;
}

// ---- zipping ----

QString zipErrorText(zip_t *za)
{
    return QString::fromUtf8(zip_strerror(za));
}

struct ProgressState
{
    std::function<void(double)> send;
    double lastSent = 0;

    void offer(double p)
    {
        if (p >= lastSent + kProgressStep || (p >= 1.0 && lastSent < 1.0)) {
            lastSent = p;
            send(p);
        }
    }
};

void onZipProgress(zip_t *, double progress, void *state)
{
    static_cast<ProgressState *>(state)->offer(progress);
}

// The end record of an archive without entries (libzip writes no file for one).
bool writeEmptyArchive(const QString &path, QString *error)
{
    QByteArray eocd(22, '\0');
    eocd[0] = 'P';
    eocd[1] = 'K';
    eocd[2] = 5;
    eocd[3] = 6;
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate) || f.write(eocd) != eocd.size()) {
        *error = f.errorString();
        return false;
    }
    return true;
}

Result<void> zipWorker(const QString &folder, const QString &archivePath, const std::function<void(double)> &send)
{
    const QString canonicalFolder = QFileInfo(folder).canonicalFilePath();
    if (canonicalFolder.isEmpty())
        return Error::other(QStringLiteral("Không tìm thấy thư mục ") + folder);
    const QFileInfo archiveInfo(archivePath);
    const QString archiveParent = QFileInfo(archiveInfo.absolutePath()).canonicalFilePath();
    if (archiveParent.isEmpty())
        return Error::other(QStringLiteral("Không tìm thấy thư mục chứa tệp nén"));
    if (archiveParent == canonicalFolder || isPathInside(canonicalFolder, archiveParent))
        return Error::other(QStringLiteral("Không thể lưu tệp nén bên trong thư mục đang nén"));

    const Result<std::vector<Entry>> listed = listRoot(canonicalFolder);
    if (!listed.ok())
        return listed.error();

    int code = 0;
    const QByteArray nativeArchive = QFile::encodeName(archiveInfo.absoluteFilePath());
    zip_t *za = zip_open(nativeArchive.constData(), ZIP_CREATE | ZIP_TRUNCATE, &code);
    if (!za) {
        zip_error_t err;
        zip_error_init_with_code(&err, code);
        const QString text = QString::fromUtf8(zip_error_strerror(&err));
        zip_error_fini(&err);
        return Error::other(QStringLiteral("Không tạo được tệp nén: ") + text);
    }
    // Declared before the guard that discards the archive: its sources use the deflater until then.
    ArchiveDeflater deflater(kDeflateLevel);
    auto discard = qScopeGuard([&za] {
        if (za)
            zip_discard(za);
    });
    if (!deflater.isValid())
        return Error::other(QStringLiteral("Không tạo được tệp nén: zlib"));

    for (const Entry &e : listed.value()) {
        const QByteArray name = e.relative.toUtf8();
        zip_int64_t index = -1;
        if (S_ISDIR(e.st.st_mode)) {
            index = zip_dir_add(za, name.constData(), ZIP_FL_ENC_UTF_8);
        } else if (S_ISREG(e.st.st_mode)) {
            zip_source_t *src = deflater.fileSource(za, e.native, e.st);
            if (!src)
                return Error::other(QStringLiteral("Không đọc được tệp ") + e.relative + u": " + zipErrorText(za));
            index = zip_file_add(za, name.constData(), src, ZIP_FL_ENC_UTF_8);
            if (index < 0)
                zip_source_free(src);
        } else {
            continue; // links, sockets, devices: not followed, not packed
        }
        if (index < 0)
            return Error::other(QStringLiteral("Không thêm được ") + e.relative + u": " + zipErrorText(za));
        const zip_uint32_t attributes = zip_uint32_t(e.st.st_mode & 0177777) << 16;
        if (zip_file_set_external_attributes(za, zip_uint64_t(index), 0, ZIP_OPSYS_UNIX, attributes) != 0
            || zip_file_set_mtime(za, zip_uint64_t(index), e.st.st_mtime, 0) != 0)
            return Error::other(QStringLiteral("Không thêm được ") + e.relative + u": " + zipErrorText(za));
    }

    ProgressState progress{send, 0};
    zip_register_progress_callback_with_state(za, 0.001, onZipProgress, nullptr, &progress);
    if (zip_close(za) != 0)
        return Error::other(QStringLiteral("Không nén được thư mục: ") + zipErrorText(za));
    za = nullptr;

    if (!QFileInfo::exists(archivePath)) {
        QString error;
        if (!writeEmptyArchive(archivePath, &error))
            return Error::other(QStringLiteral("Không tạo được tệp nén: ") + error);
    }
    progress.offer(1.0);
    return {};
}

// ---- unpacking ----

// What an entry's Unix mode says it is. Many writers leave the file-type bits out (a bare 0600):
// such an entry is a plain file, as is one without a Unix mode at all.
enum class EntryType { File, Directory, Special };

EntryType entryType(mode_t mode)
{
    switch (mode & S_IFMT) {
    case 0:
    case S_IFREG: return EntryType::File;
    case S_IFDIR: return EntryType::Directory;
    default: return EntryType::Special; // links, devices, pipes, sockets
    }
}

// Sets a written file's modification time. Done by name after the file is closed: a time set on the
// open file would be overwritten by the last buffered write.
void setModificationTime(const QString &path, time_t mtime)
{
    const struct timespec times[2] = {{0, UTIME_OMIT}, {mtime, 0}};
    ::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, AT_SYMLINK_NOFOLLOW);
}

Result<void> extractWorker(const QString &archivePath, const QString &target, qint64 maxBytes)
{
    int code = 0;
    zip_t *za = zip_open(QFile::encodeName(archivePath).constData(), ZIP_RDONLY, &code);
    if (!za) {
        zip_error_t err;
        zip_error_init_with_code(&err, code);
        const QString text = QString::fromUtf8(zip_error_strerror(&err));
        zip_error_fini(&err);
        return Error::other(QStringLiteral("Không mở được tệp nén: ") + text);
    }
    auto close = qScopeGuard([za] { zip_discard(za); });

    const qint64 archiveBytes = QFileInfo(archivePath).size();
    maxBytes = std::min(maxBytes, std::max(FolderArchiveService::kExpansionFloorBytes,
                                           FolderArchiveService::kMaxExpansionRatio * archiveBytes));
    qint64 written = 0;
    const zip_int64_t count = zip_get_num_entries(za, 0);
    std::vector<char> buffer(kReadChunk);
    for (zip_int64_t i = 0; i < count; ++i) {
        const auto index = zip_uint64_t(i);
        zip_stat_t st;
        zip_stat_init(&st);
        if (zip_stat_index(za, index, 0, &st) != 0 || !(st.valid & ZIP_STAT_NAME))
            return Error::other(QStringLiteral("Tệp nén bị hỏng: ") + zipErrorText(za));
        const QString name = QString::fromUtf8(st.name);

        zip_uint8_t opsys = 0;
        zip_uint32_t attributes = 0;
        zip_file_get_external_attributes(za, index, 0, &opsys, &attributes);
        const mode_t mode = opsys == ZIP_OPSYS_UNIX ? mode_t(attributes >> 16) : 0;
        const EntryType type = entryType(mode);
        if (type == EntryType::Special)
            continue; // links are never created, nor devices, pipes or sockets

        const std::optional<QString> path = relativePathInside(target, name);
        if (!path)
            continue; // would land outside the target folder

        if (name.endsWith(u'/') || type == EntryType::Directory) {
            if (!QDir().mkpath(*path))
                return Error::other(QStringLiteral("Không tạo được thư mục ") + name);
            continue;
        }

        if ((st.valid & ZIP_STAT_SIZE) && qint64(st.size) > maxBytes - written)
            return Error::other(QStringLiteral("Tệp nén vượt quá dung lượng giải nén cho phép"));
        if (!QDir().mkpath(QFileInfo(*path).absolutePath()))
            return Error::other(QStringLiteral("Không tạo được thư mục cho ") + name);

        QFile out(*path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return Error::other(QStringLiteral("Không ghi được ") + name + u": " + out.errorString());
        zip_file_t *zf = zip_fopen_index(za, index, 0);
        if (!zf)
            return Error::other(QStringLiteral("Không đọc được ") + name + u": " + zipErrorText(za));
        auto closeEntry = qScopeGuard([zf] { zip_fclose(zf); });
        for (;;) {
            const zip_int64_t n = zip_fread(zf, buffer.data(), zip_uint64_t(buffer.size()));
            if (n < 0)
                return Error::other(QStringLiteral("Tệp nén bị hỏng ở ") + name + u": "
                                    + QString::fromUtf8(zip_file_strerror(zf)));
            if (n == 0)
                break;
            written += n;
            // The sizes in the directory may lie: count what is really written.
            if (written > maxBytes)
                return Error::other(QStringLiteral("Tệp nén vượt quá dung lượng giải nén cho phép"));
            if (out.write(buffer.data(), n) != n)
                return Error::other(QStringLiteral("Không ghi được ") + name + u": " + out.errorString());
        }
        if (mode & 0777)
            out.setPermissions(QFileDevice::Permissions());
        out.close();
        if (out.error() != QFileDevice::NoError)
            return Error::other(QStringLiteral("Không ghi được ") + name + u": " + out.errorString());
        if (mode & 0777)
            ::chmod(QFile::encodeName(*path).constData(), (mode & 0777) | S_IRUSR | S_IWUSR);
        if (st.valid & ZIP_STAT_MTIME)
            setModificationTime(*path, st.mtime);
    }
    return {};
}

// Delivers values sent from a worker thread to a callback on the thread that made it, until closed.
class ProgressPort : public QObject
{
public:
    explicit ProgressPort(FolderArchiveService::ProgressFn fn) : m_fn(std::move(fn)) {}

    // Any thread.
    void send(double value)
    {
        QMetaObject::invokeMethod(
            this,
            [this, value] {
                if (m_open && m_fn)
                    m_fn(value);
            },
            Qt::QueuedConnection);
    }

    // Owner thread: delivers what is still queued, then drops anything later.
    void close()
    {
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
        m_open = false;
    }

private:
    FolderArchiveService::ProgressFn m_fn;
    bool m_open = true;
};

} // namespace

FolderArchiveService &FolderArchiveService::instance()
{
    static auto *service = new FolderArchiveService();
    return *service;
}

FolderArchiveService::FolderArchiveService(QObject *parent) : FolderArchiveService(Options{}, parent) {}

FolderArchiveService::FolderArchiveService(Options options, QObject *parent)
    : QObject(parent), m_options(std::move(options))
{
}

QString FolderArchiveService::jobsRoot() const
{
    const QString temp = m_options.tempDir.isEmpty() ? QStandardPaths::writableLocation(QStandardPaths::TempLocation)
                                                     : m_options.tempDir;
    return QDir::cleanPath(temp + QStringLiteral("/folder_zip"));
}

QCoro::Task<Result<FolderScan>> FolderArchiveService::scan(QString folder)
{
    // Kept in a variable: GCC 12 destroys a temporary inside a co_await expression twice.
    QFuture<Result<FolderScan>> work = QtConcurrent::run([folder] { return scanWorker(folder); });
    Result<FolderScan> scanned = co_await work;
    co_return scanned;
}

QCoro::Task<Result<QString>> FolderArchiveService::zipFolder(QString folder, ProgressFn onProgress)
{
    QPointer self(this);
    const QString name = safeBaseName(QFileInfo(QDir::cleanPath(folder)).fileName(), QStringLiteral("folder"));

    QString error;
    const QString root = jobsRoot();
    if (!ensureOwnedPrivateDirectory(root, &error))
        co_return Error::other(QStringLiteral("Không tạo được thư mục tạm: ") + error);

    // One folder per job, named by the time in microseconds; a taken name moves on by one.
    qint64 stamp = clock().nowMs() * 1000;
    QString job;
    for (;; ++stamp) {
        job = root + u'/' + QString::number(stamp);
        if (::mkdir(QFile::encodeName(job).constData(), 0700) == 0)
            break;
        if (errno != EEXIST)
            co_return Error::other(QStringLiteral("Không tạo được thư mục tạm: ") + systemError(errno));
    }

    const QString archive = job + u'/' + name + QStringLiteral(".zip");
    Result<QString> zipped = co_await zipFolderTo(folder, archive, std::move(onProgress));
    if (!zipped.ok())
        QDir(job).removeRecursively(); // nobody else knows this folder
    if (!self)
        co_return Error::cancelled();
    co_return zipped;
}

QCoro::Task<Result<QString>> FolderArchiveService::zipFolderTo(QString folder, QString archivePath, ProgressFn onProgress)
{
    auto port = std::make_unique<ProgressPort>(std::move(onProgress));
    ProgressPort *sendEnd = port.get();
    QFuture<Result<void>> work = QtConcurrent::run([folder, archivePath, sendEnd] {
        return zipWorker(folder, archivePath, [sendEnd](double v) { sendEnd->send(v); });
    });
    const Result<void> done = co_await work;
    port->close();
    if (!done.ok())
        co_return done.error();
    co_return archivePath;
}

QCoro::Task<Result<QString>> FolderArchiveService::extractZip(QString parentDir, QString folderName, QString archivePath)
{
    const QString parent = QDir::cleanPath(QFileInfo(parentDir).absoluteFilePath());
    if (!QDir().mkpath(parent))
        co_return Error::other(QStringLiteral("Không tạo được thư mục ") + parent);

    // Claim the first free name with mkdir itself, so two unpacks never share a folder.
    const QString base = safeBaseName(folderName, QStringLiteral("folder"));
    QString target;
    for (int counter = 0;; ++counter) {
        const QString name = counter == 0 ? base : base + QStringLiteral(" (%1)").arg(counter);
        const std::optional<QString> candidate = childPathInside(parent, name);
        if (!candidate)
            co_return Error::other(QStringLiteral("Tên thư mục không hợp lệ"));
        if (::mkdir(QFile::encodeName(*candidate).constData(), 0777) == 0) {
            target = *candidate;
            break;
        }
        if (errno != EEXIST)
            co_return Error::other(QStringLiteral("Không tạo được thư mục ") + *candidate + u": " + systemError(errno));
    }

    const qint64 maxBytes = m_options.maxExtractBytes;
    QFuture<Result<void>> work = QtConcurrent::run(
        [archivePath, target, maxBytes] { return extractWorker(archivePath, target, maxBytes); });
    const Result<void> done = co_await work;
    if (!done.ok()) {
        // Half an archive helps nobody; the folder was made for this unpack and never shown.
        QDir(target).removeRecursively();
        co_return done.error();
    }
    co_return target;
}

void FolderArchiveService::deleteTemp(const QString &archivePath)
{
    const QString job = QDir::cleanPath(QFileInfo(archivePath).absolutePath());
    const QFileInfo info(job);
    const QString name = info.fileName();
    // Only a job folder of zipFolder: a direct child of folder_zip, named by digits.
    if (info.absolutePath() != jobsRoot() || name.isEmpty())
        return;
    if (!std::all_of(name.cbegin(), name.cend(), [](QChar c) { return c.isDigit(); }))
        return;
    if (info.isSymLink() || !info.isDir())
        return;
    QDir(job).removeRecursively();
}

} // namespace kv
