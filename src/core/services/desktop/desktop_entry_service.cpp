/*
 * Installs the icons and the menu entry for the running executable. ensureInstalled() drives it:
 * installIcons() goes first because its result decides the entry's Icon value, then the entry is
 * written if its text changed, and last removeStaleEntries() deletes duplicates. writeFile() and
 * scaledPng() throw on failure, and the two coroutines catch and log it, so a failed step skips
 * the ones after it in the same try block. quotedExec() and firstExecArgument() are a pair: what
 * the first writes the second must read back, or duplicates go unrecognised.
 */
#include "services/desktop/desktop_entry_service.h"

#include "services/desktop/desktop_paths.h"
#include "services/files/external_launcher.h"
#include "services/sound/asset_directory.h"
#include "utils/log.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QSaveFile>

#include <exception>
#include <stdexcept>

namespace kv {

// Serves as entry file name, icon name and StartupWMClass, so changing it changes all three
// together.
const QString LinuxDesktopEntryService::kAppId = QStringLiteral("com.kestrovane.kestrovane");
// Has to change whenever the logo does: installIcons() skips its work while the stored marker
// equals this value.
const QString LinuxDesktopEntryService::kIconRev = QStringLiteral("1");
const QList<int> LinuxDesktopEntryService::kIconSizes{16, 24, 32, 48, 64, 128, 256};

namespace {

constexpr auto kLogo = "logo/app_logo.png";

QString &executableOverride()
{
    static QString path;
    return path;
}

QString iconPath(const QString &themeFolder, int n)
{
    // For n = 48 the path ends in 48x48/apps/com.kestrovane.kestrovane.png; both %2 markers take
    // the same number.
    return QStringLiteral("%1/%2x%2/apps/%3.png").arg(themeFolder).arg(n).arg(LinuxDesktopEntryService::kAppId);
}

QString markerPath()
{
    const QString cache = userCacheFolder();
    return cache.isEmpty() ? QString() : QDir(cache).filePath(QStringLiteral("kestrovane/linux_icon_rev"));
}

void writeFile(const QString &path, const QByteArray &data)
{
    // QSaveFile writes to a temporary file and renames it in commit(), so a failure part-way
    // leaves the old file as it was.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(data) != data.size() || !file.commit())
        throw std::runtime_error(QString(path + QStringLiteral(": ") + file.errorString()).toStdString());
}

// Runs an outside program and waits for it; a missing program or any failure is ignored.
QCoro::Task<> runTool(QString program, QStringList arguments)
{
    QCoro::Task<Result<void>> running = externalLauncher().run(program, arguments);
    const Result<void> ran = co_await running;
    Q_UNUSED(ran);
}

} // namespace

QString LinuxDesktopEntryService::executablePath()
{
    const QString path = executableOverride().isEmpty() ? QCoreApplication::applicationFilePath() : executableOverride();
    // canonicalFilePath() follows symlinks but is empty for a path that does not exist; the
    // absolute path then takes its place.
    const QString resolved = QFileInfo(path).canonicalFilePath();
    return resolved.isEmpty() ? QFileInfo(path).absoluteFilePath() : resolved;
}

void LinuxDesktopEntryService::setExecutablePathForTesting(const QString &path)
{
    executableOverride() = path;
}

QString LinuxDesktopEntryService::quotedExec(const QString &executable)
{
    // Example: /opt/a$b/50% becomes "/opt/a\$b/50%%", with the double quotes as part of the
    // result.
    QString out;
    out.reserve(executable.size() + 8);
    out += u'"';
    for (const QChar c : executable) {
        if (c == u'"' || c == u'`' || c == u'$' || c == u'\\')
            out += u'\\';
        if (c == u'%')
            out += u'%';
        out += c;
    }
    out += u'"';
    return out;
}

std::optional<QString> LinuxDesktopEntryService::firstExecArgument(const QString &execValue)
{
    // Example: "/opt/a\$b/50%%" %U gives /opt/a$b/50%. An unquoted value is cut at the first white
    // space, and an empty one gives an empty string rather than none.
    const QString value = execValue.trimmed();
    QString out;
    qsizetype i = 0;
    if (value.startsWith(u'"')) {
        for (i = 1; i < value.size(); ++i) {
            const QChar c = value.at(i);
            if (c == u'"')
                break;
            // The character after a backslash is taken as it is, so an escaped quote does not end
            // the argument.
            if (c == u'\\' && i + 1 < value.size())
                out += value.at(++i);
            else
                out += c;
        }
        if (i >= value.size())
            return std::nullopt; // no closing quote
    } else {
        while (i < value.size() && !value.at(i).isSpace())
            out += value.at(i++);
    }
    out.replace(QStringLiteral("%%"), QStringLiteral("%"));
    return out;
}

QString LinuxDesktopEntryService::entryText(const QString &executable, const QString &icon)
{
    // The three-value arg() fills the markers in one pass, so a percent sign and digit inside the
    // path (a%2 is written a%%2) are not taken for a marker. %U is no marker either, as no digit
    // follows the sign.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Kestrovane\n"
                          "Comment=Chat, nhiệm vụ, thông báo nội bộ\n"
                          "Exec=%1 %U\n"
                          "Icon=%2\n"
                          "Terminal=false\n"
                          "StartupWMClass=%3\n"
                          "StartupNotify=true\n"
                          "Categories=Network;InstantMessaging;\n")
        .arg(quotedExec(executable), icon, kAppId);
}

std::optional<QByteArray> LinuxDesktopEntryService::scaledPng(const QByteArray &bytes, int n)
{
    QImage image;
    // Unreadable input throws and is logged by installIcons(); failed scaling or encoding returns
    // none, which makes installIcons() return false without a log line.
    if (!image.loadFromData(bytes))
        throw std::runtime_error("không đọc được ảnh logo");
    // A logo that is not square is stretched, so that the result matches the n × n folder it goes
    // into.
    const QImage scaled = image.scaled(n, n, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    if (scaled.isNull() || !scaled.save(&buffer, "PNG") || png.isEmpty())
        return std::nullopt;
    return png;
}

QCoro::Task<bool> LinuxDesktopEntryService::installIcons(QString home)
{
    try {
        const QString theme = QDir(home).filePath(QStringLiteral(".local/share/icons/hicolor"));
        const QString marker = markerPath();
        {
            QFile m(marker);
            // The marker alone is not enough, since the icons may have been deleted after it was
            // written; the 256 size, the last one written, stands for the whole set.
            if (!marker.isEmpty() && m.open(QIODevice::ReadOnly) && QString::fromUtf8(m.readAll()).trimmed() == kIconRev
                && QFileInfo::exists(iconPath(theme, 256)))
                co_return true;
        }
        QFile logo(assetPath(QString::fromLatin1(kLogo)));
        if (!logo.open(QIODevice::ReadOnly))
            throw std::runtime_error("không mở được logo");
        const QByteArray bytes = logo.readAll();
        for (const int n : kIconSizes) {
            const std::optional<QByteArray> png = scaledPng(bytes, n);
            if (!png)
                co_return false;
            const QString path = iconPath(theme, n);
            if (!QDir().mkpath(QFileInfo(path).absolutePath()))
                throw std::runtime_error("không tạo được thư mục icon");
            writeFile(path, *png);
        }
        // Replacing icons in the size folders leaves the theme folder's own modification time
        // unchanged. Adding and removing a file directly in it updates that time, by which GTK
        // notices a changed theme.
        const QString touch = QDir(theme).filePath(QStringLiteral(".kestrovane-touch"));
        writeFile(touch, QByteArray());
        QFile::remove(touch);
        const QString cacheTool = QStringLiteral("gtk-update-icon-cache");
        // -f rebuilds even a cache that looks current, and -t accepts a theme folder without an
        // index.theme file.
        const QStringList cacheArguments{QStringLiteral("-q"), QStringLiteral("-f"), QStringLiteral("-t"), theme};
        QCoro::Task<> refreshCache = runTool(cacheTool, cacheArguments);
        co_await refreshCache;
        if (marker.isEmpty())
            throw std::runtime_error("không có thư mục cache");
        if (!QDir().mkpath(QFileInfo(marker).absolutePath()))
            throw std::runtime_error("không tạo được thư mục cache");
        // Written last, so a run that fails before this point is repeated at the next start.
        writeFile(marker, kIconRev.toUtf8());
        co_return true;
    } catch (const std::exception &e) {
        logLine(u"", QStringLiteral("LinuxDesktopEntryService: cài icon lỗi (bỏ qua): ") + QString::fromUtf8(e.what()));
        co_return false;
    }
}

void LinuxDesktopEntryService::removeStaleEntries(const QString &folder, const QString &executable)
{
    QDir dir(folder);
    if (!dir.exists())
        return;
    const QString own = kAppId + QStringLiteral(".desktop");
    const QFileInfoList files = dir.entryInfoList({QStringLiteral("*.desktop")}, QDir::Files | QDir::Hidden);
    for (const QFileInfo &info : files) {
        // Our own entry starts the same executable and would match below, so it is left out by
        // name.
        if (info.fileName() == own || info.isSymLink())
            continue;
        QFile file(info.absoluteFilePath());
        if (!file.open(QIODevice::ReadOnly))
            continue;
        std::optional<QString> exec;
        while (!file.atEnd()) {
            const QString line = QString::fromUtf8(file.readLine()).trimmed();
            // Reading stops at the first Exec line; further ones usually belong to desktop action
            // groups.
            if (line.startsWith(QLatin1String("Exec="))) {
                exec = line.mid(5);
                break;
            }
        }
        file.close();
        if (!exec)
            continue;
        const std::optional<QString> first = firstExecArgument(*exec);
        // A plain text comparison with the resolved path: an entry that names a bare command or a
        // symlink stays.
        if (first && *first == executable && QFile::remove(info.absoluteFilePath()))
            logLine(u"", QStringLiteral("LinuxDesktopEntryService: đã xoá launcher trùng ") + info.fileName());
    }
}

QCoro::Task<> LinuxDesktopEntryService::ensureInstalled()
{
    const QString home = userHomeFolder();
    if (home.isEmpty())
        co_return;
    try {
        QCoro::Task<bool> icons = installIcons(home);
        const bool iconsReady = co_await icons;
        const QString exe = executablePath();
        // The theme name finds an icon only once the icons are installed; otherwise the entry
        // points straight at the logo file.
        const QString icon = iconsReady ? kAppId : assetPath(QString::fromLatin1(kLogo));
        const QByteArray text = entryText(exe, icon).toUtf8();
        const QString apps = QDir(home).filePath(QStringLiteral(".local/share/applications"));
        const QString entry = QDir(apps).filePath(kAppId + QStringLiteral(".desktop"));
        QFile current(entry);
        // A missing or unreadable entry counts as different and is written; equal text skips both
        // the write and the database refresh.
        const bool same = current.open(QIODevice::ReadOnly) && current.readAll() == text;
        current.close();
        if (!same) {
            if (!QDir().mkpath(apps))
                throw std::runtime_error("không tạo được thư mục applications");
            writeFile(entry, text);
            const QString databaseTool = QStringLiteral("update-desktop-database");
            const QStringList databaseArguments{apps};
            QCoro::Task<> refreshDatabase = runTool(databaseTool, databaseArguments);
            co_await refreshDatabase;
        }
        // Runs even when the entry was unchanged, but only with our own entry in place: a failed
        // write throws past this line, so the user keeps the other launchers.
        removeStaleEntries(apps, exe);
    } catch (const std::exception &e) {
        logLine(u"", QStringLiteral("LinuxDesktopEntryService lỗi (bỏ qua): ") + QString::fromUtf8(e.what()));
    }
}

} // namespace kv
