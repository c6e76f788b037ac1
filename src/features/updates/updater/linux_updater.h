#pragma once

#include "features/updates/manifest/app_update_info.h"
#include "utils/result.h"

#include <QString>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <optional>

namespace kv {

// Installs a new release in place: downloads the archive the latest manifest entry names, checks its
// size and SHA-256 while it lies in a private folder of the user, unpacks it beside the installation and
// hands over to a detached shell script that swaps the directories once the program has ended and starts
// it again. Only entries that can be verified are installed this way (an https address, or http where
// the deployment allows it, and a digest); the others are offered for manual download.
class LinuxUpdater
{
public:
    LinuxUpdater() = delete;

    using Progress = std::function<void(std::optional<double>)>;

    // The installation: the running executable's resolved path, its directory and file name.
    static QString executablePath();
    static QString appDir();
    static QString exeName();

    // The tar program: "/usr/bin/tar" or "/bin/tar", or empty when neither exists.
    static QString tarProgram();
    // Tar is present and the installation's parent directory is writable.
    static bool canSelfUpdate();
    // The entry names an address this program may fetch an installation from, and a digest to check.
    static bool isVerifiable(const AppUpdateInfo &info);
    // Why this release cannot be installed in place, as the update card words it ("link tải không an toàn
    // …"), or empty when it can: a verifiable entry, tar, a writable parent and an installation folder that
    // is wholly the program's own.
    static QString whyNotInPlace(const AppUpdateInfo &info);

    // The latest entry when it has an address and is newer than the installed build, else none.
    static QCoro::Task<std::optional<AppUpdateInfo>> checkForUpdate();

    // The verified archive's path. Fails with a Vietnamese text, or with Error::Kind::Cancelled when
    // cancelDownload() stopped it. A second call for the same release reuses the archive.
    static QCoro::Task<Result<QString>> download(AppUpdateInfo info, Progress onProgress);
    static std::optional<QString> readyArchive();
    static void cancelDownload();

    // Unpacks the archive, starts the swap script and ends the program (after the quit hooks); fails
    // with a Vietnamese text and the running installation untouched.
    static QCoro::Task<Result<void>> installAndQuit(QString archive);

    // The user's private folder of the updater (mode 0700, under the cache folder), its download
    // folder, and the swap script's log.
    static QString privateFolder();
    static QString downloadFolder();
    static QString logPath();

    static constexpr int kConnectTimeoutMs = 20000;
    static constexpr int kTarTimeoutMs = 300000;

    // Tests: another executable and tar, and what ends the program instead of the tray's quit.
    static void setExecutablePathForTesting(const QString &path);
    static void setTarCandidatesForTesting(const QStringList &paths);
    static void setQuitForTesting(std::function<void()> quit);
    // The shell the swap script is handed to ("/bin/sh").
    static void setShellForTesting(const QString &shell);
    static void resetForTesting();
};

} // namespace kv
