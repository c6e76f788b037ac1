/*
 * Updates the program in place on Linux: finds a newer release, downloads and verifies its
 * archive, unpacks it beside the installation and hands the exchange of folders to a detached
 * shell script before quitting. The usual path is checkForUpdate, download, then installAndQuit
 * with the archive's path. One process-wide state carries the finished archive and the running
 * download's cancel token between these calls, together with the test overrides. Each failing step
 * removes what it staged and returns a text for the user, so the installed folder stays untouched
 * until the script runs.
 */
#include "features/updates/updater/linux_updater.h"

#include "config/deployment.h"
#include "features/updates/manifest/build_codes.h"
#include "features/updates/manifest/update_info_service.h"
#include "features/updates/updater/archive_download.h"
#include "features/updates/updater/install_marker.h"
#include "features/updates/updater/swap_script.h"
#include "services/desktop/desktop_paths.h"
#include "services/desktop/tray_service.h"
#include "utils/log.h"
#include "utils/safe_path.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroProcess>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace kv {

namespace {

constexpr auto kLog = u"LinuxUpdater: ";

// Held without a lock: verify(), which runs on a worker thread, gets copies of its arguments and
// does not touch this state.
struct UpdaterState
{
    // The archive that passed verification in this run and its build code; set together at the end
    // of a download, and forgotten when the program exits.
    std::optional<QString> readyFile;
    std::optional<qint64> readyCode;
    std::shared_ptr<DownloadCancel> cancelToken;
    QString executableOverride;
    std::optional<QStringList> tarCandidates;
    std::function<void()> quit;
    QString shell = QStringLiteral("/bin/sh");
};

UpdaterState &state()
{
    static UpdaterState s;
    return s;
}

Error failure(const QString &text)
{
    return Error::other(text);
}

// Deletes the staging directory; a failure is only logged.
void cleanStage(const QString &stage)
{
    QDir dir(stage);
    if (dir.exists() && !dir.removeRecursively())
        logLine(u"", QStringLiteral("LinuxUpdater: dọn thư mục tạm lỗi ") + stage);
}

// `path` written anew with `text`, never through a link or a file someone else left there.
Result<void> writeFresh(const QString &path, const QByteArray &text)
{
    const QByteArray native = QFile::encodeName(path);
    // unlink removes a link itself, not its target. A missing file is the normal case and no
    // error.
    if (::unlink(native.constData()) != 0 && errno != ENOENT)
        return failure(QString::fromLocal8Bit(std::strerror(errno)));
    // O_EXCL makes the open fail if something reappears under the name after the unlink. Mode 0600
    // keeps the script from other users, and O_CLOEXEC keeps the descriptor out of child
    // processes.
    const int fd = ::open(native.constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0)
        return failure(QString::fromLocal8Bit(std::strerror(errno)));
    qsizetype written = 0;
    while (written < text.size()) {
        // write may take only part of the text: after 100 of 250 bytes the next round starts at
        // offset 100. An interrupted call is simply repeated.
        const ssize_t n = ::write(fd, text.constData() + written, size_t(text.size() - written));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            // The text is taken before close, which may overwrite errno.
            const QString error = QString::fromLocal8Bit(std::strerror(errno));
            ::close(fd);
            return failure(error);
        }
        written += n;
    }
    // Some file systems report a failed write only on close.
    if (::close(fd) != 0)
        return failure(QString::fromLocal8Bit(std::strerror(errno)));
    return {};
}

// The archive's size and digest against the entry's; the file is deleted when they differ.
Result<void> verify(const QString &path, const AppUpdateInfo &info)
{
    QFile file(path);
    // A missing or zero size skips this test and leaves the decision to the digest. Being cheap,
    // it comes first and gives a cut-off transfer its own message.
    if (info.size && *info.size > 0 && file.size() != *info.size) {
        const qint64 actual = file.size();
        file.remove();
        return failure(QStringLiteral("Bản tải về không đủ dung lượng (%1/%2 byte). Mạng có thể bị ngắt giữa chừng — thử lại.")
                           .arg(actual)
                           .arg(*info.size));
    }
    if (info.sha256 && !info.sha256->isEmpty()) {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        bool read = file.open(QIODevice::ReadOnly) && hash.addData(&file);
        file.close();
        // toHex gives lower-case digits and the comparison is exact, so the entry's digest must be
        // lower-case as well.
        if (!read || QString::fromLatin1(hash.result().toHex()) != *info.sha256) {
            file.remove();
            return failure(QStringLiteral("Bản tải về không khớp mã kiểm tra — thử lại."));
        }
    }
    return {};
}

// Every other plain file of the download folder goes; subfolders stay.
void removeOtherFiles(const QString &folder, const QString &keep)
{
    QDir dir(folder);
    if (!dir.exists()) {
        logLine(u"", QStringLiteral("LinuxUpdater: dọn file cũ lỗi không đọc được ") + folder);
        return;
    }
    const QFileInfoList files = dir.entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo &f : files) {
        if (f.absoluteFilePath() == QFileInfo(keep).absoluteFilePath())
            continue;
        QFile::remove(f.absoluteFilePath());
    }
}

} // namespace

// Links are resolved so that a link in a shared folder such as ~/.local/bin leads to the real
// installation. The canonical path is empty when the file does not exist; the plain absolute path
// then stands in.
QString LinuxUpdater::executablePath()
{
    const UpdaterState &s = state();
    const QString path = s.executableOverride.isEmpty() ? QCoreApplication::applicationFilePath() : s.executableOverride;
    const QString resolved = QFileInfo(path).canonicalFilePath();
    return resolved.isEmpty() ? QFileInfo(path).absoluteFilePath() : resolved;
}

QString LinuxUpdater::appDir()
{
    return QFileInfo(executablePath()).absolutePath();
}

QString LinuxUpdater::exeName()
{
    const QString path = executablePath();
    return path.mid(path.lastIndexOf(u'/') + 1);
}

// Looks at fixed absolute paths, not at PATH; empty when neither holds a file.
QString LinuxUpdater::tarProgram()
{
    const QStringList candidates = state().tarCandidates.value_or(
        QStringList{QStringLiteral("/usr/bin/tar"), QStringLiteral("/bin/tar")});
    for (const QString &c : candidates) {
        if (QFileInfo(c).isFile())
            return c;
    }
    return {};
}

// Tests the parent of the installation, because the staging folder is created there. Making and
// removing a real folder also catches what permission bits do not show, such as a read-only mount.
bool LinuxUpdater::canSelfUpdate()
{
    if (tarProgram().isEmpty())
        return false;
    const QString parent = QFileInfo(appDir()).absolutePath();
    QTemporaryDir probe(QDir(parent).filePath(QStringLiteral(".kestrovane-wtest-XXXXXX")));
    return probe.isValid() && probe.remove();
}

// Needs both a digest and an absolute address with a host. An "https" link passes; "http" passes
// only if the deployment allows it; "ftp" or a relative path does not.
bool LinuxUpdater::isVerifiable(const AppUpdateInfo &info)
{
    if (!info.url || !info.sha256 || info.sha256->isEmpty())
        return false;
    const QUrl url(*info.url, QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty())
        return false;
    const QString scheme = url.scheme().toLower();
    return scheme == u"https" || (scheme == u"http" && deployment().updateAllowHttp);
}

// Empty text means that an in-place update is possible. The entry is judged before the folder, so
// a missing digest is named even when the folder is not writable either.
QString LinuxUpdater::whyNotInPlace(const AppUpdateInfo &info)
{
    if (!isVerifiable(info)) {
        if (!info.sha256 || info.sha256->isEmpty())
            return QStringLiteral("bản phát hành chưa có mã kiểm tra");
        return QStringLiteral("link tải không an toàn");
    }
    if (!canSelfUpdate())
        return QStringLiteral("thư mục cài đặt không cho ghi");
    switch (checkInstallFolder(appDir())) {
    case InstallFolder::Own:
        return {};
    case InstallFolder::NoMarker:
        return QStringLiteral("thư mục cài đặt không phải bản cài từ gói phát hành");
    case InstallFolder::Shared:
        return QStringLiteral("thư mục cài đặt còn chứa tệp khác ngoài Kestrovane");
    }
    return {};
}

QCoro::Task<std::optional<AppUpdateInfo>> LinuxUpdater::checkForUpdate()
{
    QCoro::Task<std::optional<AppUpdateInfo>> fetching = UpdateInfoService::fetchLatest();
    const std::optional<AppUpdateInfo> latest = co_await fetching;
    if (!latest)
        co_return std::nullopt;
    // Without an address there is nothing to download, so such an entry is not offered here,
    // although UpdateAvailability still counts it.
    if (!latest->url) {
        logLine(kLog, QStringLiteral("latest.json thiếu \"url\" → bỏ qua tự cập nhật"));
        co_return std::nullopt;
    }
    if (installedBuild() < codeOf(*latest))
        co_return latest;
    co_return std::nullopt;
}

// Empty when there is no cache folder; downloadFolder() and logPath() pass the emptiness on, and
// callers must test for it before building paths.
QString LinuxUpdater::privateFolder()
{
    const QString cache = userCacheFolder();
    return cache.isEmpty() ? QString() : QDir(cache).filePath(QStringLiteral("kestrovane/update"));
}

QString LinuxUpdater::downloadFolder()
{
    const QString folder = privateFolder();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("downloads"));
}

QString LinuxUpdater::logPath()
{
    const QString folder = privateFolder();
    return folder.isEmpty() ? QString() : QDir(folder).filePath(QStringLiteral("kestrovane-update.log"));
}

// The body goes to a ".part" file that gets its final name only after size and digest match, so a
// file under the final name has been verified. Errors come back as text for the user, except that
// a cancel keeps its own kind so the caller can tell it apart.
QCoro::Task<Result<QString>> LinuxUpdater::download(AppUpdateInfo info, Progress onProgress)
{
    if (!info.url)
        co_return failure(QStringLiteral("Bản cập nhật chưa có link tải."));
    if (!isVerifiable(info))
        co_return failure(QStringLiteral("Bản cập nhật không có mã kiểm tra hoặc link an toàn — hãy tải về thủ công."));
    const qint64 code = codeOf(info);
    UpdaterState &s = state();
    // The archive was verified earlier in this run, so it is reused and progress jumps to full.
    // Another build code, or a file deleted since, leads to a new download.
    if (s.readyFile && s.readyCode == code && QFileInfo::exists(*s.readyFile)) {
        if (onProgress)
            onProgress(1.0);
        // A copy first: GCC 12 moves from an lvalue handed straight to co_return.
        QString ready = *s.readyFile;
        co_return ready;
    }

    const QString folder = downloadFolder();
    QString folderError;
    if (folder.isEmpty() || !ensureOwnedPrivateDirectory(privateFolder(), &folderError)
        || !ensureOwnedPrivateDirectory(folder, &folderError))
        co_return failure(QStringLiteral("Không tạo được thư mục tải bản cập nhật: ") + folderError);
    // The version name comes from the manifest, so the composed name goes through safeBaseName
    // before it becomes part of a path.
    const QString name = safeBaseName(QStringLiteral("kestrovane-%1-%2.tar.gz").arg(info.versionName).arg(code));
    const QString archive = QDir(folder).filePath(name);
    const QString partial = archive + QStringLiteral(".part");
    // QFile::rename does not overwrite, so an old archive of the same name would make the final
    // step fail.
    QFile::remove(archive);
    QFile::remove(partial);

    auto cancel = std::make_shared<DownloadCancel>();
    s.cancelToken = cancel;
    const QUrl url(*info.url);
    QCoro::Task<Result<void>> fetching = downloadToFile(url, partial, onProgress, cancel, kConnectTimeoutMs);
    const Result<void> fetched = co_await fetching;
    // Another download may have stored its own token during the wait; clearing that one would
    // leave it impossible to cancel.
    if (state().cancelToken == cancel)
        state().cancelToken.reset();
    if (!fetched) {
        QFile::remove(partial);
        const Error &e = fetched.error();
        if (e.kind == Error::Kind::Cancelled)
            co_return e;
        // A code marks a network category, giving for example "(connectionTimeout)". A failed
        // write has no code and keeps its own text.
        if (!e.code.isEmpty())
            co_return failure(QStringLiteral("Tải bản cập nhật thất bại (") + e.code + QStringLiteral(")."));
        co_return e;
    }
    // Hashing a large archive takes a moment: off the UI thread.
    QFuture<Result<void>> checking = QtConcurrent::run(&verify, partial, info);
    const Result<void> verified = co_await checking;
    if (!verified)
        co_return verified.error();
    if (!QFile::rename(partial, archive)) {
        QFile::remove(partial);
        co_return failure(QStringLiteral("Không lưu được bản tải về — thử lại."));
    }
    // Runs after the rename, so earlier archives go only once the new one is in place.
    removeOtherFiles(folder, archive);
    state().readyFile = archive;
    state().readyCode = code;
    co_return archive;
}

std::optional<QString> LinuxUpdater::readyArchive()
{
    const UpdaterState &s = state();
    if (s.readyFile && QFileInfo::exists(*s.readyFile))
        return s.readyFile;
    return std::nullopt;
}

void LinuxUpdater::cancelDownload()
{
    // The reason, never shown: Người dùng bấm "Để sau".
    if (std::shared_ptr<DownloadCancel> token = state().cancelToken) {
        // Cleared before the cancel, because the abort may resume download() at once. The local
        // pointer keeps the token alive meanwhile.
        state().cancelToken.reset();
        token->cancel();
    }
}

// Unpacks into a staging folder, checks the result, writes the swap script, starts it and quits.
// The folder checks are made here again because the installation may have changed since
// whyNotInPlace() was asked. Until the script has started, a failure after unpacking begins
// removes the staging folder and the program keeps running.
QCoro::Task<Result<void>> LinuxUpdater::installAndQuit(QString archive)
{
    if (!canSelfUpdate())
        co_return failure(QStringLiteral("Thư mục cài đặt không cho ghi — tải bản mới rồi giải nén đè thủ công."));
    const QString app = appDir();
    // The swap replaces the whole folder: only one that is wholly the program's own.
    if (checkInstallFolder(app) != InstallFolder::Own)
        co_return failure(QStringLiteral("Thư mục cài đặt không phải của riêng Kestrovane — tải bản mới rồi giải nén thủ công."));
    const QString exe = exeName();
    const QString parent = QFileInfo(app).absolutePath();
    // The name is fixed, so what an interrupted attempt left behind is found and removed below
    // instead of mixing with the new files.
    const QString stage = QDir(parent).filePath(QStringLiteral(".kestrovane-update"));
    const QString fresh = QDir(stage).filePath(QStringLiteral("new"));
    {
        QDir old(stage);
        if (old.exists() && !old.removeRecursively())
            co_return failure(QStringLiteral("Không tạo được thư mục tạm để cập nhật: ") + QStringLiteral("không xoá được ") + stage);
        if (!QDir().mkpath(fresh))
            co_return failure(QStringLiteral("Không tạo được thư mục tạm để cập nhật: ") + QStringLiteral("không tạo được ") + fresh);
    }

    QProcess tar;
    tar.setProgram(tarProgram());
    // The archive's top folder is dropped: "release/bin/x" lands as "new/bin/x", so `fresh` itself
    // becomes the program folder.
    tar.setArguments({QStringLiteral("-xzf"), archive, QStringLiteral("-C"), fresh, QStringLiteral("--strip-components=1")});
    tar.setStandardInputFile(QProcess::nullDevice());
    tar.start();
    const std::chrono::milliseconds tarLimit(kTarTimeoutMs);
    auto unpacking = qCoro(tar).waitForFinished(tarLimit);
    const bool finished = co_await unpacking;
    if (!finished) {
        // tar must be gone before its staging folder is deleted, or it could go on writing there;
        // the wait is limited to one second.
        tar.kill();
        tar.waitForFinished(1000);
    }
    // Each condition matters: a tar ended by a signal has no meaningful exit code, and a non-zero
    // code may leave a half-unpacked folder.
    if (!finished || tar.exitStatus() != QProcess::NormalExit || tar.exitCode() != 0) {
        cleanStage(stage);
        const QString err = QString::fromLocal8Bit(tar.readAllStandardError()).trimmed();
        co_return failure(QStringLiteral("Bung gói cập nhật thất bại") + (err.isEmpty() ? QString() : QStringLiteral(": ") + err));
    }
    // The name is that of the running executable, so an installation whose executable was renamed
    // does not accept the package.
    if (!QFileInfo::exists(QDir(fresh).filePath(exe))) {
        cleanStage(stage);
        co_return failure(QStringLiteral("Gói cập nhật không đúng định dạng (thiếu ") + exe + QStringLiteral(")."));
    }
    // The new folder must be one the next update may replace in turn.
    if (checkInstallFolder(fresh) != InstallFolder::Own) {
        cleanStage(stage);
        co_return failure(QStringLiteral("Gói cập nhật không đúng định dạng (thiếu ") + QLatin1String(kInstallMarkerName)
                          + QStringLiteral(")."));
    }

    const QString startFailed = QStringLiteral("Không chạy được bước đổi chỗ thư mục cài: ");
    QString folderError;
    const QString folder = privateFolder();
    // Repeated here because the script and its log go into this folder, whatever has happened to
    // it since the download.
    if (folder.isEmpty() || !ensureOwnedPrivateDirectory(folder, &folderError)) {
        cleanStage(stage);
        co_return failure(startFailed + folderError);
    }
    const qint64 pid = QCoreApplication::applicationPid();
    // The process id keeps two running instances from writing the same script file.
    const QString scriptPath = QDir(folder).filePath(QStringLiteral("kestrovane-swap-%1.sh").arg(pid));
    const QString script = swapScript(app, exe, fresh, stage, pid, logPath());
    const Result<void> written = writeFresh(scriptPath, script.toUtf8());
    if (!written) {
        cleanStage(stage);
        co_return failure(startFailed + written.error().message);
    }
    QProcess shell;
    shell.setProgram(state().shell);
    shell.setArguments({scriptPath});
    shell.setStandardInputFile(QProcess::nullDevice());
    shell.setStandardOutputFile(QProcess::nullDevice());
    shell.setStandardErrorFile(QProcess::nullDevice());
    // Detached, so the script outlives this process. Success means only that the shell started,
    // not that the folders were exchanged. From here on the staging folder is the script's and
    // must not be cleaned up.
    if (!shell.startDetached()) {
        cleanStage(stage);
        co_return failure(startFailed + shell.errorString());
    }
    logLine(kLog, QStringLiteral("đã chạy bước đổi chỗ, thoát để cập nhật"));
    // Quitting comes last: a failure to start the script still returns to a running program.
    if (state().quit)
        state().quit();
    else
        TrayService::instance().quit();
    co_return Result<void>();
}

void LinuxUpdater::setExecutablePathForTesting(const QString &path)
{
    state().executableOverride = path;
}

void LinuxUpdater::setTarCandidatesForTesting(const QStringList &paths)
{
    state().tarCandidates = paths;
}

void LinuxUpdater::setQuitForTesting(std::function<void()> quit)
{
    state().quit = std::move(quit);
}

void LinuxUpdater::setShellForTesting(const QString &shell)
{
    state().shell = shell;
}

void LinuxUpdater::resetForTesting()
{
    // Cancels first, because clearing the state drops the token and a running download could no
    // longer be stopped.
    cancelDownload();
    state() = UpdaterState{};
}

} // namespace kv
